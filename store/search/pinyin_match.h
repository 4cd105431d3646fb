#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/search/unit_scan.h"

namespace orvanta::store {

// What a title's characters can spell, kept per title so a search passes over the titles that
// cannot match (see PinyinMatch::mayMatch).
// Runs of two or three letters, each hashed to one of 64 bits.
struct LetterRuns {
    uint64_t bits = 0;

    static uint64_t bitOf(int a, int b, int c = 26) {
        return uint64_t{1} << ((static_cast<uint32_t>((a * 27 + b) * 27 + c) * 0x9E3779B1u) >> 26);
    }
    void add(uint64_t bit) { bits |= bit; }
    bool meets(const LetterRuns& other) const { return (bits & other.bits) != 0; }
};

struct PinyinSummary {
    uint64_t letters = 0;  // the letters of its readings, and their first letters (readingLettersOf)
    LetterRuns pairs;      // first letters of two characters next to each other
    LetterRuns triples;    // first letters of three characters next to each other
};

// A keyword read as pinyin without tones, the way readers type it without an input method: a
// title matches where a run of its Han characters spells the keyword, each character but the
// last with one of its readings typed whole or by its initial (the first letter, or zh, ch, sh),
// the last one whole or begun ("jys", "jingyesi", "jingys" and "zhg" find 静夜思 and 真观). Every
// reading a character has today counts (长 is chang and zhang). "u", "v" and "ü" stand for ü; a
// vowel with a tone mark for the vowel ("jìng yè sī"). An apostrophe (' ‘ ’) or blanks between
// letters mark where a syllable ends ("xi'an" is 西安, never 先); a
// Han character in the keyword stands for itself ("静ys"). A title's blanks and punctuation are
// passed over ("mlbqe" finds 梦李白·其二); in the keyword they end a syllable, as do tone numbers
// ("gan3yu4"), and "u:" is ü. Titles and keyword are given folded (foldForMatching), as the
// title column is cached.
class PinyinMatch {
public:
    // Letters and Han characters a keyword may hold and still be read as pinyin.
    static constexpr size_t kMaxLetters = 63;

    // The folded keyword. It is read as pinyin when it holds at least one letter, and otherwise
    // only Han characters, letters, tone marks or numbers, and blanks or punctuation between them
    // (at either end they are passed over); for anything else the match is inactive and finds
    // nothing.
    // Where the titles' units are given, only characters among them are worked out.
    explicit PinyinMatch(std::u16string_view keyword, const UnitSet* titleUnits = nullptr);

    bool active() const { return length_ != 0; }
    // The letters a title's readings must hold for it to match (PinyinSummary::letters).
    uint64_t neededLetters() const { return needed_; }
    bool matches(std::u16string_view foldedTitle) const;

    static PinyinSummary summaryOf(std::u16string_view foldedTitle);
    // Makes the reading tables every match looks things up in, which are otherwise made by the
    // first match.
    static void prepareTables();
    // False when a title so summed up cannot match: one of the keyword's letters is in none of
    // its readings, its first letter begins none, or the keyword needs two (three) characters and
    // no two (three) next to each other begin as a match would.
    bool mayMatch(const PinyinSummary& title) const {
        return (needed_ & ~title.letters) == 0 && (!pairNeeded_ || title.pairs.meets(pairs_)) &&
               (!tripleNeeded_ || title.triples.meets(triples_));
    }

private:
    // What one character can do at keyword position k, one byte: bit n-1 (n = 1..6) when it can
    // spell the n letters from k and leave the rest to the characters after it; kFinishes when it
    // can spell everything from k to the end of the keyword.
    static constexpr uint8_t kFinishes = 0x80;
    static constexpr uint8_t kLengths = 0x3F;
    // unitSlot_ of a blank or punctuation mark, which a run passes over.
    static constexpr uint16_t kPassOver = 0xFFFF;

    void parse(std::u16string_view keyword);
    void prepareFilter();
    // Fills `steps` (length_ entries) for a character; false when it can do nothing anywhere.
    bool computeSteps(char32_t character, uint8_t* steps) const;
    // How many keyword letters from position k a reading spells, stopping at a syllable boundary.
    size_t lettersSpelled(std::string_view reading, size_t k) const;

    std::u32string tokens_;  // per keyword position: a letter a-z ('v' for ü), or a Han character
    size_t length_ = 0;      // 0: inactive
    uint64_t boundaries_ = 0;  // bit b: a syllable ends before position b
    bool hasHan_ = false;
    uint64_t needed_ = 0;
    bool pairNeeded_ = false;  // no one character can spell the whole keyword
    LetterRuns pairs_;         // the pairs a match can begin with
    bool tripleNeeded_ = false;  // no two characters can spell the whole keyword
    LetterRuns triples_;       // the triples a match can begin with
    // The characters of the Basic Multilingual Plane that can take part in a match, worked out
    // when the match is made: unitSlot_[c] is the number of c's entries in steps_ (length_ steps
    // a character), 0 for a character that can do nothing. firstSteps_[c] is its step at
    // position 0 alone: what a character met with nothing reached can do, the question most
    // characters of a title answer, from a table a quarter the size.
    std::vector<uint16_t> unitSlot_;  // the plane has far fewer characters with readings than 65,535
    std::vector<uint8_t> steps_;
    std::vector<uint8_t> firstSteps_;
};

}  // namespace orvanta::store
