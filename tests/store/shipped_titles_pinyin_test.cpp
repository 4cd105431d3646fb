#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "store/connection.h"
#include "store/jet/jet_text.h"
#include "store/jet/text_units.h"
#include "store/query.h"
#include "store/search/pinyin_match.h"
#include "store/search/pinyin_readings.h"
#include "store/search/text_folding.h"

using namespace orvanta::store;

namespace {

// The ways a reader types a title without an input method, worked out from the readings table
// here rather than kept: its whole pinyin, its initials, and its first half as characters with
// the rest by initials ("梦李白qe"). Each stops where the title holds a Han character without a
// reading, and at the longest keyword read as pinyin.
struct TypedForms {
    std::u16string full, initials, mixed;
    bool whole = true;  // every character of the title is in them
};

bool isHanCharacter(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

TypedForms formsOf(const std::u16string& title) {
    const std::u16string folded = foldForMatching(title);
    struct Spelled {
        std::u16string character;
        std::string reading;
    };
    std::vector<Spelled> run;
    TypedForms forms;
    for (size_t i = 0; i < folded.size(); ++i) {
        char32_t c = folded[i];
        const size_t at = i;
        if (startsSurrogatePair(folded, i)) {
            c = combineSurrogates(folded[i], folded[i + 1]);
            ++i;
        }
        const uint32_t numbered = readingCharacterOf(c);
        if (numbered == 0) {
            if (!isHanCharacter(c)) continue;  // punctuation and blanks: typed as nothing
            forms.whole = false;
            break;
        }
        run.push_back({folded.substr(at, i + 1 - at), std::string(syllable(readingsOf(numbered)[0]))});
    }
    const size_t limit = PinyinMatch::kMaxLetters;
    for (const Spelled& s : run) {
        if (forms.full.size() + s.reading.size() > limit) {
            forms.whole = false;
            break;
        }
        forms.full += fromUtf8(s.reading);
    }
    for (size_t k = 0; k < run.size() && k < limit; ++k) forms.initials += char16_t(run[k].reading[0]);
    forms.whole = forms.whole && run.size() <= limit;
    const size_t half = run.size() / 2;
    for (size_t k = 0; k < run.size() && k < limit; ++k)
        forms.mixed += k < half ? run[k].character : std::u16string(1, char16_t(run[k].reading[0]));
    return forms;
}

bool finds(Query& query, const std::u16string& keyword, int number) {
    query.Close();
    query.ClearSql();
    query.AddSql(u"Select * from data where 标题 like :keyword");
    query.SetParameter(u"%" + keyword + u"%");
    query.Open();
    for (int r = 0; r < query.RecordCount(); ++r)
        if (query.FieldText(r, 0) == fromUtf8(std::to_string(number))) return true;
    return false;
}

}  // namespace

// Every title of the collection the program ships is found by each form of its pinyin.
TEST(ShippedTitlesPinyin, EveryTitleIsFoundByItsPinyinWholeByInitialsAndMixed) {
    Connection connection;
    connection.SetConnectionString(jetConnectionString(ORVANTA_SHIPPED_COLLECTION));
    Query all(&connection);
    all.AddSql(u"Select 编号,标题,内容 from data");
    all.Open();
    struct Title {
        int number;
        std::u16string text;
    };
    std::vector<Title> titles;
    for (int r = 0; r < all.RecordCount(); ++r)
        titles.push_back({std::stoi(toUtf8(all.FieldText(r, 0))), all.FieldText(r, 1)});
    all.Close();
    ASSERT_GT(titles.size(), 400u);

    Query query(&connection);
    size_t whole = 0, withPunctuation = 0, found[3] = {};
    for (const Title& title : titles) {
        const TypedForms forms = formsOf(title.text);
        whole += forms.whole;
        withPunctuation += std::any_of(title.text.begin(), title.text.end(), [](char16_t u) {
            return readingCharacterOf(foldForMatching(char32_t{u})) == 0 && !isHanCharacter(u) && !isSurrogate(u);
        });
        const std::u16string* typed[] = {&forms.full, &forms.initials, &forms.mixed};
        for (size_t f = 0; f < 3; ++f) {
            ASSERT_FALSE(typed[f]->empty()) << toUtf8(title.text);
            const bool hit = finds(query, *typed[f], title.number);
            found[f] += hit;
            EXPECT_TRUE(hit) << toUtf8(title.text) << " not found by " << toUtf8(*typed[f]);
        }
    }
    std::cout << titles.size() << " titles, " << withPunctuation << " with punctuation or blanks, " << whole
              << " typed whole; found by their whole pinyin " << found[0] << ", by initials " << found[1]
              << ", by characters then initials " << found[2] << "\n";
}
