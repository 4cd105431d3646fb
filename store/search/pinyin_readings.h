#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <string_view>

namespace orvanta::store {

// The Mandarin readings of Han characters, without tones and with "ü" written "v", from the
// Unihan database (pinyin_readings.inc, made by tools/gen-pinyin-readings.py).

// A character's number in the table: 0 when it has no reading, else below readingCharacterLimit().
uint32_t readingCharacterOf(char32_t c);
uint32_t readingCharacterLimit();
// The readings of a character numbered by readingCharacterOf, as syllable numbers.
std::span<const uint16_t> readingsOf(uint32_t character);
std::string_view syllable(uint16_t number);
uint16_t syllableCount();
// The numbers of the syllables that begin with this letter, as [first, last): the syllables are
// numbered in alphabetical order.
std::pair<uint16_t, uint16_t> syllablesBeginningWith(char letter);
char32_t readingCharacterCode(uint32_t character);
// The letters of a character's readings: bit i for letter 'a' + i in any reading ("v" for ü
// counts as "u" as well), bit 32 + i for a reading that begins with it. 0 without readings.
uint64_t readingLettersOf(char32_t c);
// The characters (by number) that have a reading beginning with this letter, a-z.
std::span<const uint32_t> readingCharactersStartingWith(char letter);

}  // namespace orvanta::store
