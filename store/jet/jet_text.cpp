#include "store/jet/jet_text.h"

#include "store/jet/text_units.h"

#include <bit>
#include <cstring>

namespace orvanta::store {

std::u16string decodeJetText(ByteView bytes) {
    std::u16string out;
    decodeJetTextInto(bytes, out);
    return out;
}

void decodeJetTextInto(ByteView bytes, std::u16string& out) {
    const size_t n = bytes.size();
    const uint8_t* p = bytes.data();
    out.clear();
    if (n > 2 && p[0] == 0xFF && p[1] == 0xFE) {
        out.reserve(n - 2);
        bool compressed = true;
        size_t i = 2;
        while (i < n) {
            if (p[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                out.push_back(static_cast<char16_t>(p[i]));
                ++i;
            } else {
                if (i + 1 >= n) break;  // a dangling half code unit carries no character
                out.push_back(static_cast<char16_t>(p[i] | (p[i + 1] << 8)));
                i += 2;
            }
        }
        return;
    }
    out.resize(n / 2);
    if constexpr (std::endian::native == std::endian::little) {
        if (n >= 2) std::memcpy(out.data(), p, n / 2 * 2);  // raw text is UTF-16LE already
    } else {
        for (size_t i = 0; i + 1 < n; i += 2) out[i / 2] = static_cast<char16_t>(p[i] | (p[i + 1] << 8));
    }
}

bool encodeJetTextInto(std::u16string_view text, bool allowCompression, std::vector<uint8_t>& out) {
    const size_t n = text.size();
    bool compressible = allowCompression && n > 2;
    for (size_t i = 0; compressible && i < n; ++i) compressible = text[i] != 0 && text[i] <= 0xFF;
    if (compressible) {
        out.resize(n + 2);
        out[0] = 0xFF;
        out[1] = 0xFE;
        for (size_t i = 0; i < n; ++i) out[i + 2] = static_cast<uint8_t>(text[i]);
        return true;
    }
    size_t at = 0;
    if (n > 0 && text[0] == 0xFEFF) {
        for (char16_t c : text)
            if ((c & 0xFF) == 0) return false;
        out.resize(2 * n + 3);
        out[0] = 0xFF;
        out[1] = 0xFE;
        out[2] = 0x00;
        at = 3;
    } else {
        out.resize(2 * n);
    }
    uint8_t* p = out.data() + at;
    if constexpr (std::endian::native == std::endian::little) {
        if (n) std::memcpy(p, text.data(), 2 * n);  // the units are UTF-16LE in memory already
    } else {
        for (size_t i = 0; i < n; ++i) {
            p[2 * i] = static_cast<uint8_t>(text[i] & 0xFF);
            p[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
        }
    }
    return true;
}

std::optional<std::vector<uint8_t>> encodeJetText(std::u16string_view text, bool allowCompression) {
    std::vector<uint8_t> out;
    if (!encodeJetTextInto(text, allowCompression, out)) return std::nullopt;
    return out;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (startsSurrogatePair(text, i)) {
            c = combineSurrogates(text[i], text[i + 1]);
            ++i;
        } else if (isSurrogate(c)) {
            c = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string fromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char b = p[i];
        uint32_t c;
        size_t len;
        if (b < 0x80) {
            c = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            c = b & 0x07;
            len = 4;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) ok = false;
            else c = (c << 6) | (p[i + k] & 0x3F);
        }
        static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!ok || c < kMin[len] || c > 0x10FFFF || isSurrogate(c)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            out.push_back(highSurrogateOf(c));
            out.push_back(lowSurrogateOf(c));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += len;
    }
    return out;
}

}  // namespace orvanta::store
