#include "store/search/unit_scan.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvanta::store {
namespace {

// The first of the starts from `from` on that lies after `at`, where *from <= at and the last
// start does not: a search that gallops from the title before, as the next occurrence is most
// often a few titles on, then halves the last stride.
const uint32_t* startAfter(const uint32_t* from, const uint32_t* last, uint32_t at) {
    size_t stride = 1;
    while (from + stride < last && from[stride] <= at) {
        from += stride;
        stride *= 2;
    }
    return std::upper_bound(from + 1, std::min(from + stride + 1, last), at);
}

}  // namespace


size_t FindUnit(std::u16string_view text, size_t from, char16_t unit) {
    const char16_t* units = text.data();
    const size_t size = text.size();
    size_t at = from;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
    for (; at + 16 <= size; at += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at + 8));
        const __m128i hits = _mm_packs_epi16(_mm_cmpeq_epi16(low, wanted), _mm_cmpeq_epi16(high, wanted));
        // One bit a unit: the compares give 0 or -1 per unit, packed to a byte each.
        if (const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits))) return at + std::countr_zero(mask);
    }
#endif
    // The tail shorter than a block, or every unit where there is no SSE2.
    for (; at < size; ++at)
        if (units[at] == unit) return at;
    return std::u16string_view::npos;
}

size_t FindText(std::u16string_view text, size_t from, std::u16string_view wanted) {
    const size_t rest = wanted.size() - 1;
    while (true) {
        const size_t at = FindUnit(text, from, wanted.front());
        if (at == std::u16string_view::npos || at + wanted.size() > text.size()) return std::u16string_view::npos;
        if (std::memcmp(text.data() + at + 1, wanted.data() + 1, rest * sizeof(char16_t)) == 0) return at;
        from = at + 1;
    }
}

std::vector<uint32_t> TitlesHolding(std::u16string_view all, const std::vector<uint32_t>& starts, std::u16string_view text) {
    std::vector<uint32_t> rows;
    const uint32_t* first = starts.data();
    const uint32_t* searchFrom = first;
    const uint32_t* last = first + starts.size();
    size_t from = 0;
    while (true) {
        const size_t at = FindText(all, from, text);
        if (at == std::u16string_view::npos) break;
        // The first start after the occurrence: the end of the title it begins in (the column's
        // end is the last start, so there is one).
        const uint32_t* next = startAfter(searchFrom, last, static_cast<uint32_t>(at));
        searchFrom = next - 1;
        if (at + text.size() <= *next) {
            rows.push_back(static_cast<uint32_t>(next - 1 - first));
            from = *next;
        } else {
            from = at + 1;
        }
    }
    return rows;
}


}  // namespace orvanta::store
