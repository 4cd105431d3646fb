#include "store/unit_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvanta::store {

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

}  // namespace orvanta::store
