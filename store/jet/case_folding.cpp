/*
 * Folds case by binary search in a compiled-in table, after quick exits for ASCII and for ranges
 * treated as having nothing to fold. The string forms run each code point through the same lookup,
 * taking a surrogate pair as one.
 */
#include "store/jet/case_folding.h"

#include "store/jet/text_units.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace orvanta::store {
namespace {

struct Folding {
    uint32_t from;
    uint32_t to;
};

// Must stay sorted by ascending `from`, or the binary search misses entries.
constexpr Folding kFoldings[] = {
#include "case_folding_table.inc"
};

// A table entry whose `from` lies in these ranges is never looked up.
bool hasNoFolding(char32_t c) {
    // Fast exits for what titles are mostly made of: CJK ideographs, kana, CJK punctuation.
    return c < 0x41 || (c >= 0x2E80 && c < 0xA640) || (c >= 0xAC00 && c < 0xFF21);
}

}  // namespace

char32_t foldCase(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (hasNoFolding(c)) return c;
    auto it = std::lower_bound(std::begin(kFoldings), std::end(kFoldings), c,
                               [](const Folding& f, char32_t v) { return f.from < v; });
    // lower_bound may stop at the next larger entry, so equality is checked too.
    return (it != std::end(kFoldings) && it->from == c) ? static_cast<char32_t>(it->to) : c;
}

void foldCaseInto(std::u16string_view text, std::u16string& out) {
    out.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (startsSurrogatePair(text, i)) {
            const char32_t folded = foldCase(combineSurrogates(text[i], text[i + 1]));
            out[i] = highSurrogateOf(folded);
            out[i + 1] = lowSurrogateOf(folded);
            ++i;
        } else {
            out[i] = static_cast<char16_t>(foldCase(text[i]));
        }
    }
}

std::u16string foldCase(std::u16string_view text) {
    std::u16string out;
    foldCaseInto(text, out);
    return out;
}

}  // namespace orvanta::store
