#include "store/jet/jet_header.h"

#include <cstddef>
#include <utility>

namespace orvanta::store {

const std::array<uint8_t, header::kMaskLength>& headerKeystream() {
    static const std::array<uint8_t, header::kMaskLength> stream = [] {
        const uint8_t key[4] = {0xC7, 0xDA, 0x39, 0x6B};
        uint8_t s[256];
        for (int i = 0; i < 256; ++i) s[i] = static_cast<uint8_t>(i);
        for (int i = 0, j = 0; i < 256; ++i) {
            j = (j + s[i] + key[i % 4]) & 0xFF;
            std::swap(s[i], s[j]);
        }
        std::array<uint8_t, header::kMaskLength> out{};
        for (std::size_t n = 0, i = 0, j = 0; n < out.size(); ++n) {
            i = (i + 1) & 0xFF;
            j = (j + s[i]) & 0xFF;
            std::swap(s[i], s[j]);
            out[n] = s[(s[i] + s[j]) & 0xFF];
        }
        return out;
    }();
    return stream;
}

}  // namespace orvanta::store
