/*
 * Turns table names into a one-line printable form and back. Both directions copy unchanged
 * stretches in one go: plain marks where the pending stretch starts, and flush converts it just
 * before an escape is handled and once more at the end.
 */
#include "tools/jet-export/listed_name.h"

#include "store/jet/jet_text.h"
#include "store/jet/text_units.h"

namespace orvanta::store {
namespace {

bool isControl(char16_t unit) { return unit < 0x20 || unit == 0x7F; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string listedTableName(std::u16string_view name) {
    std::string out;
    size_t plain = 0;  // start of the run of units that go through UTF-8 as they are
    const auto flush = [&](size_t end) { out += toUtf8(name.substr(plain, end - plain)); };
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i];
        if (startsSurrogatePair(name, i)) {
            ++i;
            continue;
        }
        // Pairs were skipped above, so a surrogate seen here is unpaired.
        if (unit != u'\\' && !isControl(unit) && !isSurrogate(unit)) continue;
        flush(i);
        plain = i + 1;
        if (unit == u'\\') {
            out += "\\\\";
        } else {
            out += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) out += kLowerHexDigits[(unit >> shift) & 0xF];
        }
    }
    flush(name.size());
    return out;
}

std::u16string tableNameFromListing(std::string_view listed) {
    std::u16string name;
    size_t plain = 0;
    const auto flush = [&](size_t end) { name += fromUtf8(listed.substr(plain, end - plain)); };
    for (size_t i = 0; i < listed.size(); ++i) {
        if (listed[i] != '\\' || i + 1 >= listed.size()) continue;
        if (listed[i + 1] == '\\') {
            flush(i);
            name += u'\\';
            plain = i + 2;
            ++i;
        } else if (listed[i + 1] == 'u' && i + 6 <= listed.size()) {
            int value = 0;
            for (size_t k = i + 2; k < i + 6 && value >= 0; ++k) value = hexValue(listed[k]) < 0 ? -1 : value * 16 + hexValue(listed[k]);
            // With a non-hex digit, plain has not moved, so the backslash is later copied as
            // ordinary text.
            if (value < 0) continue;
            flush(i);
            name += static_cast<char16_t>(value);
            plain = i + 6;
            i += 5;
        }
    }
    flush(listed.size());
    return name;
}

}  // namespace orvanta::store
