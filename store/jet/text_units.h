#pragma once

// Small facts about UTF-16 code units and ASCII text that the reader, the query layer and the
// tools share.

#include <cstdint>
#include <string>
#include <string_view>

namespace orvanta::store {

inline constexpr bool isHighSurrogate(uint32_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
inline constexpr bool isLowSurrogate(uint32_t unit) { return unit >= 0xDC00 && unit < 0xE000; }
inline constexpr bool isSurrogate(uint32_t unit) { return unit >= 0xD800 && unit < 0xE000; }

// A high surrogate at `at` followed by a low one: the two stand for one character.
inline bool startsSurrogatePair(std::u16string_view text, size_t at) {
    return isHighSurrogate(text[at]) && at + 1 < text.size() && isLowSurrogate(text[at + 1]);
}
inline constexpr char32_t combineSurrogates(uint32_t high, uint32_t low) {
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}
inline constexpr char16_t highSurrogateOf(char32_t c) { return static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)); }
inline constexpr char16_t lowSurrogateOf(char32_t c) { return static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)); }

// ASCII text (numbers, dates, GUIDs) as UTF-16.
inline std::u16string asciiToUtf16(std::string_view text) { return std::u16string(text.begin(), text.end()); }

inline constexpr char kLowerHexDigits[] = "0123456789abcdef";
inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

}  // namespace orvanta::store
