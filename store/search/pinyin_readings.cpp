/*
 * Maps Han characters to their toneless syllables, and first letters back to syllables or
 * characters, over constant arrays. A character is first turned into a number, its index in
 * kHanReadings plus one, which leaves 0 for "no reading"; that number then leads to its syllable
 * numbers, which index kSyllables. The searches need kHanReadings in ascending character order and
 * kSyllables ordered by first letter. The derived tables are built on first use, as function
 * statics that concurrent first callers wait for.
 */
#include "store/search/pinyin_readings.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace orvanta::store {
namespace {

// The lookup tables here are made once and never freed: a search preparation may still read them
// on its own thread while the program ends, after the destructors of statics have run.

struct HanReadings {
    char32_t character;
    uint16_t first;  // in kReadingSyllables
    uint8_t count;
};

#include "store/search/pinyin_readings.inc"

// The Basic Multilingual Plane looked up once per character instead of searched.
const std::array<uint16_t, 0x10000>& basicPlane() {
    // Numbers are index + 1 in 16 bits, so the largest possible is 0xFFFE and none wraps round to
    // 0.
    static_assert(std::size(kHanReadings) < 0xFFFF);
    static const auto* const table = [] {
        auto* t = new std::array<uint16_t, 0x10000>;
        t->fill(0);
        for (size_t i = 0; i < std::size(kHanReadings) && kHanReadings[i].character < 0x10000; ++i)
            (*t)[kHanReadings[i].character] = static_cast<uint16_t>(i + 1);
        return t;
    }();
    return *table;
}

}  // namespace

uint32_t readingCharacterOf(char32_t c) {
    if (c < 0x10000) return basicPlane()[c];
    // lower_bound yields the first entry not below c, which may be a different character, hence
    // the equality test.
    auto it = std::lower_bound(std::begin(kHanReadings), std::end(kHanReadings), c,
                               [](const HanReadings& h, char32_t value) { return h.character < value; });
    return it != std::end(kHanReadings) && it->character == c ? static_cast<uint32_t>(it - std::begin(kHanReadings) + 1) : 0;
}

uint32_t readingCharacterLimit() { return static_cast<uint32_t>(std::size(kHanReadings) + 1); }

std::span<const uint16_t> readingsOf(uint32_t character) {
    // Undoes the + 1 of readingCharacterOf, so 0 must be ruled out before the call.
    const HanReadings& h = kHanReadings[character - 1];
    return {kReadingSyllables + h.first, h.count};
}

std::string_view syllable(uint16_t number) { return kSyllables[number]; }

uint16_t syllableCount() { return static_cast<uint16_t>(std::size(kSyllables)); }

std::pair<uint16_t, uint16_t> syllablesBeginningWith(char letter) {
    const auto begins = [](const char* syllable, char c) { return syllable[0] < c; };
    const auto first = std::lower_bound(std::begin(kSyllables), std::end(kSyllables), letter, begins);
    // For 'z' the bound is '{', the next ASCII code, so the range runs to the end. A letter that
    // begins no syllable gives first == last.
    const auto last = std::lower_bound(first, std::end(kSyllables), static_cast<char>(letter + 1), begins);
    return {static_cast<uint16_t>(first - std::begin(kSyllables)), static_cast<uint16_t>(last - std::begin(kSyllables))};
}

char32_t readingCharacterCode(uint32_t character) { return kHanReadings[character - 1].character; }

namespace {

uint64_t lettersOfCharacter(uint32_t character) {
    uint64_t letters = 0;
    for (uint16_t number : readingsOf(character)) {
        const std::string_view reading = kSyllables[number];
        // For "lv" this sets bit 43 (32 + 11); the loop then sets 11 for l, and 21 and 20 for v.
        letters |= uint64_t{1} << (32 + reading[0] - 'a');
        for (char letter : reading) {
            letters |= uint64_t{1} << (letter - 'a');
            if (letter == 'v') letters |= uint64_t{1} << ('u' - 'a');
        }
    }
    return letters;
}

}  // namespace

// One 64-bit mask per unit of the plane, 512 KiB in all; characters without readings keep 0.
uint64_t readingLettersOf(char32_t c) {
    static const auto* const basic = [] {
        auto* t = new std::array<uint64_t, 0x10000>;
        t->fill(0);
        for (uint32_t character = 1; character < readingCharacterLimit() && readingCharacterCode(character) < 0x10000; ++character)
            (*t)[readingCharacterCode(character)] = lettersOfCharacter(character);
        return t;
    }();
    if (c < 0x10000) return (*basic)[c];
    const uint32_t character = readingCharacterOf(c);
    return character ? lettersOfCharacter(character) : 0;
}

std::span<const uint32_t> readingCharactersStartingWith(char letter) {
    static const auto* const byLetter = [] {
        auto* lists = new std::array<std::vector<uint32_t>, 26>;
        for (uint32_t character = 1; character < readingCharacterLimit(); ++character) {
            // Keeps a character with several readings under one letter from being listed twice
            // there; readings chang and zhang put it under both c and z.
            bool listed[26] = {};
            for (uint16_t number : readingsOf(character)) {
                const int first = kSyllables[number][0] - 'a';
                if (!listed[first]) (*lists)[first].push_back(character);
                listed[first] = true;
            }
        }
        return lists;
    }();
    return (*byLetter)[letter - 'a'];
}

}  // namespace orvanta::store
