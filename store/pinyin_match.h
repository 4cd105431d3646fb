#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::store {

// What a title's characters can spell, kept per title so a search passes over the titles that
// cannot match (see PinyinMatch::mayMatch).
struct PinyinSummary {
    uint64_t letters = 0;  // the letters of its readings, and their first letters (readingLettersOf)
    uint64_t pairs = 0;    // first letters of two characters next to each other, hashed to a bit
};

// A keyword of letters read as pinyin without tones: a title matches where a run of its Han
// characters spells it, each character giving one of its readings whole or a prefix of it
// ("jys", "jingyesi" and "jingys" all find 静夜思). Every reading of a character counts (长 is
// chang and zhang); "u" and "v" both stand for ü. Titles are given folded (foldForMatching), as
// the title column is cached.
class PinyinMatch {
public:
    static constexpr size_t kMaxLetters = 63;

    // Letters a-z (a folded keyword), at most kMaxLetters of them; for anything else the match
    // is inactive and finds nothing.
    explicit PinyinMatch(std::u16string_view letters);

    bool active() const { return length_ != 0; }
    bool matches(std::u16string_view foldedTitle) const;

    static PinyinSummary summaryOf(std::u16string_view foldedTitle);
    // False when a title so summed up cannot match: one of the keyword's letters is in none of
    // its readings, its first letter begins none, or the keyword needs two characters and no two
    // next to each other begin as a match would.
    bool mayMatch(const PinyinSummary& title) const {
        return (needed_ & ~title.letters) == 0 && (!pairNeeded_ || (title.pairs & pairs_));
    }
    static uint64_t pairBit(int first, int second) { return uint64_t{1} << ((first * 26 + second) & 63); }

private:
    // For one character, entry k: how many letters from the keyword's k-th on one of its
    // readings begins with (a prefix spelled from k reaches every shorter one as well). Written
    // to `spelled` (length_ entries); false when all are 0.
    bool computeSpelled(uint32_t character, uint8_t* spelled) const;

    std::string letters_;
    size_t length_ = 0;
    uint64_t needed_ = 0;
    bool pairNeeded_ = false;  // no one reading begins with the whole keyword
    uint64_t pairs_ = 0;       // the pairs a match can begin with
    // The characters of the Basic Multilingual Plane that can spell part of the keyword, worked
    // out when the match is made: unitSlot_[c] holds c's first entry (how many letters it spells
    // from the start: most characters are met with nothing reached yet) in its low byte, and the
    // number of its entries in spelled_ above it; 0 for a character that spells nothing.
    std::vector<uint32_t> unitSlot_;
    std::vector<uint8_t> spelled_;
};

}  // namespace orvanta::store
