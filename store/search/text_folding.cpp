#include "store/search/text_folding.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "store/jet/case_folding.h"
#include "store/jet/text_units.h"

namespace orvanta::store {
namespace {

struct Variant {
    char32_t from;
    char32_t to;
};

constexpr Variant kVariants[] = {
#include "store/search/variant_folding_table.inc"
};

char32_t simplified(char32_t c) {
    auto it = std::lower_bound(std::begin(kVariants), std::end(kVariants), c,
                               [](const Variant& v, char32_t value) { return v.from < value; });
    return it != std::end(kVariants) && it->from == c ? it->to : c;
}

char32_t foldSlowly(char32_t c) {
    if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFF01 - 0x21;  // full-width ASCII forms
    else if (c == 0x3000) c = 0x20;                      // ideographic space
    // The separator of names (间隔号) as input methods type it (U+00B7) and as texts carry it:
    // the katakana middle dot, its half-width form, the hyphenation point.
    else if (c == 0x30FB || c == 0xFF65 || c == 0x2027) c = 0x00B7;
    return simplified(foldCase(c));
}

// The whole Basic Multilingual Plane folded once, so that folding a title costs a lookup a
// character. Never freed: a search preparation may still be folding on its own thread while
// the program ends, after the destructors of statics have run.
const std::array<char32_t, 0x10000>& basicPlane() {
    static const auto* const table = [] {
        auto* t = new std::array<char32_t, 0x10000>;
        for (char32_t c = 0; c < 0x10000; ++c) (*t)[c] = foldSlowly(c);
        return t;
    }();
    return *table;
}

void append(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out.push_back(static_cast<char16_t>(c));
    } else {
        out.push_back(highSurrogateOf(c));
        out.push_back(lowSurrogateOf(c));
    }
}

}  // namespace

char32_t foldForMatching(char32_t c) { return c < 0x10000 ? basicPlane()[c] : foldSlowly(c); }

void foldForMatchingInto(std::u16string_view text, std::u16string& out) {
    const auto& plane = basicPlane();
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (startsSurrogatePair(text, i)) {
            append(out, foldSlowly(combineSurrogates(text[i], text[i + 1])));
            ++i;
        } else {
            append(out, plane[text[i]]);  // a lone surrogate folds to itself
        }
    }
}

std::u16string foldForMatching(std::u16string_view text) {
    std::u16string out;
    foldForMatchingInto(text, out);
    return out;
}

}  // namespace orvanta::store
