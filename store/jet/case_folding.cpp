#include "store/jet/case_folding.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace orvanta::store {
namespace {

struct Folding {
    uint32_t from;
    uint32_t to;
};

constexpr Folding kFoldings[] = {
#include "case_folding_table.inc"
};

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
    return (it != std::end(kFoldings) && it->from == c) ? static_cast<char32_t>(it->to) : c;
}

void foldCaseInto(std::u16string_view text, std::u16string& out) {
    out.resize(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            char32_t f = foldCase(c) - 0x10000;
            out[i] = static_cast<char16_t>(0xD800 + (f >> 10));
            out[i + 1] = static_cast<char16_t>(0xDC00 + (f & 0x3FF));
            ++i;
        } else {
            out[i] = static_cast<char16_t>(foldCase(u));
        }
    }
}

std::u16string foldCase(std::u16string_view text) {
    std::u16string out;
    foldCaseInto(text, out);
    return out;
}

}  // namespace orvanta::store
