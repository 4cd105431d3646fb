#include "store/pinyin_match.h"

#include <bit>

#include "store/jet/text_units.h"
#include "store/pinyin_readings.h"

namespace orvanta::store {
namespace {

// A typed letter against a letter of a reading: "v" in a reading is ü, which "u" spells too.
bool spells(char typed, char reading) { return typed == reading || (reading == 'v' && typed == 'u'); }

}  // namespace

PinyinMatch::PinyinMatch(std::u16string_view letters) {
    if (letters.empty() || letters.size() > kMaxLetters) return;
    for (char16_t u : letters) {
        if (u < u'a' || u > u'z') return;
        letters_.push_back(static_cast<char>(u));
    }
    length_ = letters_.size();
    for (char letter : letters_) needed_ |= uint64_t{1} << (letter - 'a');
    needed_ |= uint64_t{1} << (32 + letters_[0] - 'a');
    // A match either lies in one character, whose reading begins with the whole keyword, or its
    // first character spells the first p letters and the second begins with letter p.
    pairNeeded_ = true;
    for (uint16_t number = 0; number < syllableCount(); ++number) {
        const std::string_view reading = syllable(number);
        size_t p = 0;
        while (p < reading.size() && p < length_ && spells(letters_[p], reading[p])) ++p;
        if (p == length_) pairNeeded_ = false;
        else if (p > 0) pairs_ |= pairBit(letters_[0] - 'a', letters_[p] - 'a');
        for (size_t shorter = 1; shorter < p; ++shorter) pairs_ |= pairBit(letters_[0] - 'a', letters_[shorter] - 'a');
    }

    // Only a character with a reading that begins with one of the keyword's letters can take
    // part in a match: those are worked out now, so the scan of the titles is a lookup a
    // character.
    unitSlot_.assign(0x10000, 0);
    spelled_.assign(length_, 0);  // slot 0: no character
    bool seen[26] = {};
    for (char letter : letters_) {
        for (char first : {letter, letter == 'u' ? 'v' : letter}) {
            if (seen[first - 'a']) continue;
            seen[first - 'a'] = true;
            for (uint32_t character : readingCharactersStartingWith(first)) {
                const char32_t c = readingCharacterCode(character);
                if (c >= 0x10000 || unitSlot_[c]) continue;
                const size_t at = spelled_.size();
                spelled_.resize(at + length_, 0);
                if (computeSpelled(character, spelled_.data() + at))
                    unitSlot_[c] = static_cast<uint32_t>(at / length_) << 8 | spelled_[at];
                else
                    spelled_.resize(at);
            }
        }
    }
}

PinyinSummary PinyinMatch::summaryOf(std::u16string_view title) {
    PinyinSummary summary;
    uint64_t previousFirsts = 0;
    for (size_t i = 0; i < title.size(); ++i) {
        uint64_t letters;
        if (startsSurrogatePair(title, i)) {
            letters = readingLettersOf(combineSurrogates(title[i], title[i + 1]));
            ++i;
        } else {
            letters = readingLettersOf(title[i]);
        }
        summary.letters |= letters;
        const uint64_t firsts = letters >> 32;
        for (uint64_t a = previousFirsts; a; a &= a - 1)
            for (uint64_t b = firsts; b; b &= b - 1) summary.pairs |= pairBit(std::countr_zero(a), std::countr_zero(b));
        previousFirsts = firsts;
    }
    return summary;
}

bool PinyinMatch::computeSpelled(uint32_t character, uint8_t* spelled) const {
    bool any = false;
    for (uint16_t number : readingsOf(character)) {
        const std::string_view reading = syllable(number);
        for (size_t k = 0; k < length_; ++k) {
            size_t j = 0;
            while (j < reading.size() && k + j < length_ && spells(letters_[k + j], reading[j])) ++j;
            if (j > spelled[k]) spelled[k] = static_cast<uint8_t>(j);
            any = any || j > 0;
        }
    }
    return any;
}

// One pass over the title, keeping the set of keyword positions that runs of Han characters
// ending at the current one have reached (bit k: the first k letters are spelled).
bool PinyinMatch::matches(std::u16string_view title) const {
    if (!length_) return false;
    const uint64_t whole = uint64_t{1} << length_;
    const uint32_t* unitSlot = unitSlot_.data();
    const uint8_t* allSpelled = spelled_.data();
    // Letters k+1 .. k+n spelled from position k.
    const auto span = [](size_t k, uint8_t n) { return ((uint64_t{1} << n) - 1) << (k + 1); };
    uint64_t reached = 0;
    uint8_t supplementary[kMaxLetters];
    for (size_t i = 0; i < title.size(); ++i) {
        const char16_t unit = title[i];
        const uint8_t* spelled;
        if (const uint32_t slot = unitSlot[unit]) {
            if (!reached) {  // the usual case, answered from the lookup alone
                reached = span(0, static_cast<uint8_t>(slot));
                if (reached & whole) return true;
                continue;
            }
            spelled = allSpelled + size_t{slot >> 8} * length_;
        } else if (startsSurrogatePair(title, i)) {
            // Characters beyond the Basic Multilingual Plane are rare in titles: looked up here.
            const uint32_t character = readingCharacterOf(combineSurrogates(unit, title[++i]));
            std::fill_n(supplementary, length_, 0);
            if (!character || !computeSpelled(character, supplementary)) {
                reached = 0;
                continue;
            }
            spelled = supplementary;
        } else {
            reached = 0;
            continue;
        }
        uint64_t next = span(0, spelled[0]);
        for (uint64_t from = reached; from; from &= from - 1) {
            const int k = std::countr_zero(from);
            next |= span(k, spelled[k]);
        }
        if (next & whole) return true;
        reached = next;
    }
    return false;
}

}  // namespace orvanta::store
