#include "store/search/pinyin_match.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "store/jet/text_units.h"
#include "store/search/pinyin_readings.h"

namespace orvanta::store {
namespace {

bool isLetter(char32_t c) { return c >= U'a' && c <= U'z'; }

// Blanks and punctuation: a run of characters spelling the keyword passes over them in a title
// (梦李白·其二 is "menglibaiqier"), and in the keyword they end a syllable, as an apostrophe
// does. Letters, digits and characters such as 々 are none of these: they end a run.
bool isSeparator(char32_t c) {
    struct Range {
        char32_t first, last;
    };
    static constexpr Range kRanges[] = {
        {0x09, 0x0A},     {0x0D, 0x0D},     {0x20, 0x2F},     {0x3A, 0x40},    {0x5B, 0x60},
        {0x7B, 0x7E},                                          // ASCII blanks and punctuation
        {0x00A0, 0x00BF},                                      // Latin-1 punctuation, the middle dot
        {0x2000, 0x206F},                                      // blanks, dashes, quotes, ‧, …
        {0x2E00, 0x2E7F},                                      // supplemental punctuation
        {0x3000, 0x3004}, {0x3008, 0x3020}, {0x3030, 0x3030}, {0x303D, 0x303D},  // 、。《》「」【】〔〕
        {0x30FB, 0x30FB},                                      // ・
        {0xFE10, 0xFE19}, {0xFE30, 0xFE6B},                    // vertical and small forms
        {0xFF01, 0xFF0F}, {0xFF1A, 0xFF20}, {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65},  // full-width forms
    };
    return std::any_of(std::begin(kRanges), std::end(kRanges),
                       [c](const Range& r) { return c >= r.first && c <= r.last; });
}

// The separators of the Basic Multilingual Plane, listed once and marked in a table a unit,
// never freed (as the other tables a search preparation's thread may read while the program ends).
struct SeparatorTables {
    std::vector<char16_t> units;
    std::vector<bool> marked = std::vector<bool>(0x10000);
};
const SeparatorTables& separators() {
    static const auto* const tables = [] {
        auto* t = new SeparatorTables;
        for (char32_t c = 0; c < 0x10000; ++c)
            if (isSeparator(c)) {
                t->units.push_back(static_cast<char16_t>(c));
                t->marked[c] = true;
            }
        return t;
    }();
    return *tables;
}

// A letter as pinyin with tone marks writes it (pasted "jìng yè sī", "Lǐ Bái", folded to lower
// case before): the plain letter, 'v' for ü in any tone; 0 for anything else. The breve stands
// for the caron of the third tone, as some keyboards and fonts give it ("gănyù").
char32_t plainLetterOf(char32_t c) {
    struct Toned {
        char32_t plain;
        char32_t forms[6];
    };
    static constexpr Toned kToned[] = {
        {U'a', {0x0101, 0x00E1, 0x01CE, 0x00E0, 0x0103}},
        {U'e', {0x0113, 0x00E9, 0x011B, 0x00E8, 0x00EA, 0x0115}},
        {U'i', {0x012B, 0x00ED, 0x01D0, 0x00EC, 0x012D}},
        {U'o', {0x014D, 0x00F3, 0x01D2, 0x00F2, 0x014F}},
        {U'u', {0x016B, 0x00FA, 0x01D4, 0x00F9, 0x016D}},
        {U'v', {0x00FC, 0x01D6, 0x01D8, 0x01DA, 0x01DC}},
        {U'n', {0x0144, 0x0148, 0x01F9}},         {U'm', {0x1E3F}},
    };
    if (c < 0x80) return 0;  // the lists below end in zeros
    for (const Toned& t : kToned)
        if (std::find(std::begin(t.forms), std::end(t.forms), c) != std::end(t.forms)) return t.plain;
    return 0;
}

// Tone marks typed as marks of their own after the letter (decomposed text): the grave, acute,
// macron, caron and the breve typed for it pass over; the diaeresis makes the u before it ü.
bool isToneMark(char32_t c) { return c == 0x0300 || c == 0x0301 || c == 0x0304 || c == 0x030C || c == 0x0306; }
constexpr char32_t kCombiningDiaeresis = 0x0308;
// Tones typed as numbers after the syllable ("gan3yu4"; 5 or 0 for the neutral tone): each ends
// the syllable. "u:" is ü, as pinyin is typed where ü cannot be ("lu:4").
bool isToneNumber(char32_t c) { return c >= U'0' && c <= U'5'; }

bool isHan(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x3FFFF) || c == 0x3007 || readingCharacterOf(c) != 0;
}

// A typed letter against a letter of a reading: "v" in a reading is ü, which "u" spells too.
bool spells(char32_t typed, char reading) {
    return typed == static_cast<char32_t>(reading) || (reading == 'v' && typed == U'u');
}

// zh, ch and sh are initials of two letters.
bool hasTwoLetterInitial(std::string_view reading) {
    return reading.size() > 2 && reading[1] == 'h' && (reading[0] == 'z' || reading[0] == 'c' || reading[0] == 's');
}

// How many letters a character may spell with this reading and leave the rest to the next
// character, when the reading spells `spelled` letters of the keyword there: its first letter,
// its initial of two letters, or the whole reading; 0 where one does not apply.
std::array<size_t, 3> lengthsBeforeNext(std::string_view reading, size_t spelled) {
    return {spelled >= 1 ? size_t{1} : 0, spelled >= 2 && hasTwoLetterInitial(reading) ? size_t{2} : 0,
            spelled == reading.size() ? spelled : 0};
}

uint8_t lengthBit(size_t n) { return static_cast<uint8_t>(1u << (n - 1)); }

}  // namespace

PinyinMatch::PinyinMatch(std::u16string_view keyword, const UnitSet* titleUnits) {
    parse(keyword);
    if (!length_) return;
    prepareFilter();

    // Only a character with a reading that begins with one of the keyword's letters, or one the
    // keyword names, can take part in a match: those are worked out now, so the scan of the
    // titles is a lookup a character.
    unitSlot_.assign(0x10000, 0);
    firstSteps_.assign(0x10000, 0);
    steps_.assign(length_, 0);  // slot 0: no character
    const auto consider = [&](char32_t c) {
        if (c >= 0x10000 || unitSlot_[c] || (titleUnits && !titleUnits->has(static_cast<char16_t>(c)))) return;
        const size_t at = steps_.size();
        steps_.resize(at + length_, 0);
        if (computeSteps(c, steps_.data() + at)) {
            unitSlot_[c] = static_cast<uint16_t>(at / length_);
            firstSteps_[c] = steps_[at];
        } else
            steps_.resize(at);
    };
    // Blanks and punctuation in a title are passed over: a slot of their own, with no steps.
    for (char16_t unit : separators().units) unitSlot_[unit] = kPassOver;
    bool seen[26] = {};
    for (char32_t token : tokens_) {
        if (!isLetter(token)) {
            consider(token);
        } else if (!seen[token - U'a']) {
            seen[token - U'a'] = true;
            for (uint32_t character : readingCharactersStartingWith(static_cast<char>(token)))
                consider(readingCharacterCode(character));
        }
    }
}

void PinyinMatch::parse(std::u16string_view keyword) {
    bool boundary = false, anyLetter = false;
    for (size_t i = 0; i < keyword.size(); ++i) {
        char32_t c = keyword[i];
        if (startsSurrogatePair(keyword, i)) {
            c = combineSurrogates(keyword[i], keyword[i + 1]);
            ++i;
        }
        const bool afterLetter = !tokens_.empty() && isLetter(tokens_.back()) && !boundary;
        if (afterLetter && isToneMark(c)) continue;
        if (afterLetter && (c == kCombiningDiaeresis || c == U':') && tokens_.back() == U'u') {
            tokens_.back() = U'v';
            continue;
        }
        if (afterLetter && isToneNumber(c)) {
            boundary = true;
            continue;
        }
        if (isSeparator(c)) {
            boundary = !tokens_.empty();  // marks at either end are passed over
            continue;
        }
        if (const char32_t plain = plainLetterOf(c)) c = plain;
        if (isLetter(c)) {
            anyLetter = true;
        } else if (isHan(c)) {
            hasHan_ = true;
        } else {
            return;
        }
        if (tokens_.size() == kMaxLetters) return;
        if (boundary) boundaries_ |= uint64_t{1} << tokens_.size();
        boundary = false;
        tokens_.push_back(c);
    }
    if (anyLetter) length_ = tokens_.size();
}

// A match either lies in one character, whose reading begins with the whole keyword, or its
// first character spells the first n letters and the second begins with letter n; and either
// the second then spells the rest, or it spells m letters and a third begins with letter n + m.
void PinyinMatch::prepareFilter() {
    for (char32_t token : tokens_)
        if (isLetter(token)) needed_ |= uint64_t{1} << (token - U'a');
    if (!isLetter(tokens_[0])) return;
    needed_ |= uint64_t{1} << (32 + tokens_[0] - U'a');
    if (hasHan_) return;  // a Han character in the keyword: the letters alone decide
    pairNeeded_ = tripleNeeded_ = true;
    const auto letter = [&](size_t k) { return static_cast<int>(tokens_[k] - U'a'); };
    for (uint16_t first = 0; first < syllableCount(); ++first) {
        const std::string_view reading = syllable(first);
        const size_t spelled = lettersSpelled(reading, 0);
        if (spelled == length_) pairNeeded_ = tripleNeeded_ = false;
        if (spelled == 0 || spelled == length_) continue;
        for (size_t n : lengthsBeforeNext(reading, spelled)) {
            if (n == 0) continue;
            pairs_.add(LetterRuns::bitOf(letter(0), letter(n)));
            const auto [from, to] = syllablesBeginningWith(static_cast<char>(tokens_[n]));
            for (uint16_t second = from; second < to; ++second) {
                const std::string_view next = syllable(second);
                const size_t more = lettersSpelled(next, n);
                if (n + more == length_) tripleNeeded_ = false;
                if (more == 0 || n + more == length_) continue;
                for (size_t m : lengthsBeforeNext(next, more))
                    if (m != 0) triples_.add(LetterRuns::bitOf(letter(0), letter(n), letter(n + m)));
            }
        }
    }
}

size_t PinyinMatch::lettersSpelled(std::string_view reading, size_t k) const {
    size_t j = 0;
    while (j < reading.size() && k + j < length_ && isLetter(tokens_[k + j]) &&
           (j == 0 || !(boundaries_ >> (k + j) & 1)) && spells(tokens_[k + j], reading[j]))
        ++j;
    return j;
}

bool PinyinMatch::computeSteps(char32_t character, uint8_t* steps) const {
    if (const uint32_t numbered = readingCharacterOf(character)) {
        for (uint16_t number : readingsOf(numbered)) {
            const std::string_view reading = syllable(number);
            for (size_t k = 0; k < length_; ++k) {
                const size_t spelled = lettersSpelled(reading, k);
                if (spelled == 0) continue;
                if (k + spelled == length_) steps[k] |= kFinishes;
                for (size_t n : lengthsBeforeNext(reading, spelled))
                    if (n != 0 && k + n < length_) steps[k] |= lengthBit(n);
            }
        }
    }
    if (hasHan_) {
        for (size_t k = 0; k < length_; ++k)
            if (tokens_[k] == character) steps[k] |= k + 1 == length_ ? kFinishes : lengthBit(1);
    }
    return std::any_of(steps, steps + length_, [](uint8_t s) { return s != 0; });
}

void PinyinMatch::prepareTables() {
    separators();
    readingCharactersStartingWith('a');
    readingCharacterOf(U'一');
    readingLettersOf(U'一');
}

PinyinSummary PinyinMatch::summaryOf(std::u16string_view title) {
    PinyinSummary summary;
    uint64_t beforeFirsts = 0, previousFirsts = 0;  // of the two characters before this one
    const std::vector<bool>& separator = separators().marked;
    for (size_t i = 0; i < title.size(); ++i) {
        uint64_t letters;
        if (startsSurrogatePair(title, i)) {
            letters = readingLettersOf(combineSurrogates(title[i], title[i + 1]));
            ++i;
        } else {
            if (separator[title[i]]) continue;  // the characters either side are neighbours
            letters = readingLettersOf(title[i]);
        }
        summary.letters |= letters;
        const uint64_t firsts = letters >> 32;
        for (uint64_t b = previousFirsts; b; b &= b - 1) {
            for (uint64_t c = firsts; c; c &= c - 1) {
                summary.pairs.add(LetterRuns::bitOf(std::countr_zero(b), std::countr_zero(c)));
                for (uint64_t a = beforeFirsts; a; a &= a - 1)
                    summary.triples.add(LetterRuns::bitOf(std::countr_zero(a), std::countr_zero(b), std::countr_zero(c)));
            }
        }
        beforeFirsts = previousFirsts;
        previousFirsts = firsts;
    }
    return summary;
}

// One pass over the title, keeping the set of keyword positions that runs of characters ending
// at the current one have reached (bit k: the first k positions are spelled).
bool PinyinMatch::matches(std::u16string_view title) const {
    if (!length_) return false;
    const uint16_t* unitSlot = unitSlot_.data();
    const uint8_t* firstSteps = firstSteps_.data();
    const uint8_t* allSteps = steps_.data();
    uint64_t reached = 0;
    uint8_t supplementary[kMaxLetters];
    for (size_t i = 0; i < title.size(); ++i) {
        const char16_t unit = title[i];
        if (!reached && !isHighSurrogate(unit)) {  // the usual case, answered from a small table
            const uint8_t first = firstSteps[unit];
            if (first & kFinishes) return true;
            reached = static_cast<uint64_t>(first & kLengths) << 1;
            continue;
        }
        const uint8_t* steps;
        if (const uint32_t slot = unitSlot[unit]) {
            if (slot == kPassOver) continue;  // the runs reached go on past it
            steps = allSteps + size_t{slot} * length_;
        } else if (startsSurrogatePair(title, i)) {
            // Characters beyond the Basic Multilingual Plane are rare in titles: looked up here.
            std::fill_n(supplementary, length_, 0);
            if (!computeSteps(combineSurrogates(unit, title[++i]), supplementary)) {
                reached = 0;
                continue;
            }
            steps = supplementary;
        } else {
            reached = 0;
            continue;
        }
        if (steps[0] & kFinishes) return true;
        uint64_t next = static_cast<uint64_t>(steps[0] & kLengths) << 1;
        for (uint64_t from = reached; from; from &= from - 1) {
            const int k = std::countr_zero(from);
            if (steps[k] & kFinishes) return true;
            next |= static_cast<uint64_t>(steps[k] & kLengths) << (k + 1);
        }
        reached = next;
    }
    return false;
}

}  // namespace orvanta::store
