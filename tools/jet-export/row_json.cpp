/*
 * Writes table rows as JSON lines. The writer encodes the column names once, then for each row
 * puts these ready keys before the values. Text and memo bytes are escaped directly into the
 * output buffer, while other types are first read into a Value and formatted by kind. Strings of
 * both routes end in the same escaping loop, so they follow the same rules.
 */
#include "tools/jet-export/row_json.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <cstdio>

#include "store/jet/jet_text.h"
#include "store/jet/long_value.h"
#include "store/jet/row_reader.h"
#include "store/jet/text_units.h"

using namespace orvanta::store;

namespace {

// As JSON.stringify writes a string: quotes, backslashes and control characters escaped, lone
// surrogates as \u escapes, everything else as UTF-8.
// unitAt(i) gives UTF-16 code unit i of n.
template <typename UnitAt>
void appendJsonUnits(TextOutput& out, size_t n, UnitAt unitAt) {
    const char* const digits = kLowerHexDigits;
    // At most six bytes per code unit (a \u escape), plus the quotes.
    char* p = out.room(6 * n + 2);
    *p++ = '"';
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = unitAt(i);
        // Most of a Chinese text: three bytes, below the surrogates. Stored as one four-byte
        // word (the room allows for six bytes a unit), of which three count.
        if (c - 0x800 < 0xD800 - 0x800) {
            // The lead byte sits in the lowest bits: U+4E2D gives 0xADB8E4, which is stored as E4
            // B8 AD. Splitting it into bytes by shifts keeps that order on any machine.
            const uint32_t utf8 = (0xE0 | (c >> 12)) | ((0x80 | ((c >> 6) & 0x3F)) << 8) | ((0x80 | (c & 0x3F)) << 16);
            const uint8_t bytes[4] = {static_cast<uint8_t>(utf8), static_cast<uint8_t>(utf8 >> 8),
                                      static_cast<uint8_t>(utf8 >> 16), 0};
            // The fourth byte is only padding; the next character or the closing quote overwrites
            // it.
            std::memcpy(p, bytes, 4);
            p += 3;
            continue;
        }
        // U+007F also passes here and is written as it is, unlike in the table listing.
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            *p++ = static_cast<char>(c);
            continue;
        }
        if (c < 0x80) {
            *p++ = '\\';
            switch (c) {
                case '"': *p++ = '"'; break;
                case '\\': *p++ = '\\'; break;
                case '\b': *p++ = 'b'; break;
                case '\f': *p++ = 'f'; break;
                case '\n': *p++ = 'n'; break;
                case '\r': *p++ = 'r'; break;
                case '\t': *p++ = 't'; break;
                default:
                    *p++ = 'u';
                    *p++ = '0';
                    *p++ = '0';
                    *p++ = digits[c >> 4];
                    *p++ = digits[c & 15];
            }
            continue;
        }
        if (isSurrogate(c)) {
            // Zero stands in after the last unit. It is no low surrogate, so a high surrogate at
            // the end of the text is escaped as unpaired.
            const uint32_t next = i + 1 < n ? unitAt(i + 1) : 0;
            if (isHighSurrogate(c) && isLowSurrogate(next)) {
                c = combineSurrogates(c, next);
                // The low half is used up here; without this step it would be written again as a
                // lone surrogate.
                ++i;
            } else {
                *p++ = '\\';
                *p++ = 'u';
                for (int shift = 12; shift >= 0; shift -= 4) *p++ = digits[(c >> shift) & 15];
                continue;
            }
        }
        if (c < 0x800) {
            *p++ = static_cast<char>(0xC0 | (c >> 6));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p++ = static_cast<char>(0xE0 | (c >> 12));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *p++ = static_cast<char>(0xF0 | (c >> 18));
            *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *p++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    *p++ = '"';
    // Reports where writing really ended, since the room asked for was the worst case.
    out.advance(p);
}

void appendJsonUnitsOf(TextOutput& out, std::u16string_view text) {
    appendJsonUnits(out, text.size(), [&](size_t i) { return text[i]; });
}

// A stored text value: raw UTF-16LE goes straight from the page; compressed text is decoded first.
void appendJsonJetText(TextOutput& out, ByteView bytes, std::u16string& scratch) {
    const uint8_t* p = bytes.data();
    // The bytes FF FE in front mark a value that needs decoding; anything else is read as plain
    // UTF-16 units. Halving the size there leaves out an odd last byte.
    if (bytes.size() > 2 && p[0] == 0xFF && p[1] == 0xFE) {
        decodeJetTextInto(bytes, scratch);
        appendJsonUnitsOf(out, scratch);
        return;
    }
    if constexpr (std::endian::native == std::endian::little) {
        appendJsonUnits(out, bytes.size() / 2, [p](size_t i) {
            uint16_t unit;
            // Copied rather than read through a cast pointer, because a field may start at an odd
            // address.
            std::memcpy(&unit, p + 2 * i, 2);
            return static_cast<uint32_t>(unit);
        });
    } else {
        appendJsonUnits(out, bytes.size() / 2, [p](size_t i) { return static_cast<uint32_t>(p[2 * i] | (p[2 * i + 1] << 8)); });
    }
}

// As JavaScript's Date(...).toISOString() prints a date stored as days since 1899-12-30.
std::string isoDate(double days) {
    // 25569 is the number of days from 1899-12-30 to 1970-01-01. The result is rounded to a whole
    // millisecond, halves upwards: 25569.5 gives 43200000, noon on 1970-01-01.
    const double ms = std::floor((days - 25569) * 86400000.0 + 0.5);
    // The limit is the range of a JavaScript Date. Checking before the cast matters, as converting
    // NaN or a huge double to an integer is undefined. The empty result makes the caller write
    // null.
    if (!std::isfinite(ms) || std::fabs(ms) > 8.64e15) return "";
    long long total = static_cast<long long>(ms);
    // Rounds down for times before 1970 too, so msOfDay is never negative: a total of -1 gives day
    // -1 and 86399999, that is 23:59:59.999 on 1969-12-31.
    long long day = total >= 0 ? total / 86400000 : -((-total + 86399999) / 86400000);
    long long msOfDay = total - day * 86400000;
    const CivilDate date = civilFromDays(day);
    char year[32];
    if (date.year >= 0 && date.year <= 9999) std::snprintf(year, sizeof year, "%04lld", date.year);
    else std::snprintf(year, sizeof year, "%+07lld", date.year);
    char out[128];
    std::snprintf(out, sizeof out, "%s-%02d-%02dT%02lld:%02lld:%02lld.%03lldZ", year, date.month, date.day,
                  msOfDay / 3600000, (msOfDay / 60000) % 60, (msOfDay / 1000) % 60, msOfDay % 1000);
    return out;
}

void appendJsonValue(TextOutput& out, const Value& v) {
    switch (v.kind) {
        case Value::Kind::Null: out.append("null"); break;
        case Value::Kind::Boolean: out.append(v.integer ? "true" : "false"); break;
        case Value::Kind::Integer: out.append(std::to_string(v.integer)); break;
        // JSON has no notation for NaN or infinity, so they become null.
        case Value::Kind::Real: out.append(std::isfinite(v.real) ? formatDouble(v.real) : "null"); break;
        case Value::Kind::DateTime: {
            std::string iso = isoDate(v.real);
            if (iso.empty()) out.append("null");
            else out.append('"' + iso + '"');
            break;
        }
        // Decimals and GUIDs arrive as text and are written as quoted strings, so a decimal's
        // digits do not pass through a double.
        case Value::Kind::Decimal:
        case Value::Kind::Guid:
        case Value::Kind::Text: appendJsonUnitsOf(out, v.text); break;
        case Value::Kind::Binary: {
            const char* const digits = kLowerHexDigits;
            out.append("{\"hex\":\"");
            char* p = out.room(2 * v.bytes.size());
            for (uint8_t b : v.bytes) {
                *p++ = digits[b >> 4];
                *p++ = digits[b & 15];
            }
            out.advance(p);
            out.append("\"}");
            break;
        }
    }
}

}  // namespace

void appendJsonString(TextOutput& out, std::u16string_view text) { appendJsonUnitsOf(out, text); }

RowJsonWriter::RowJsonWriter(const Table& table) : table_(table) {
    // The sink appends to whichever key is last at the time it runs, so one output object serves
    // all columns.
    TextOutput key([this](const char* data, size_t size) { keys_.back().append(data, size); }, 0);
    for (const Column& column : table_.columns()) {
        keys_.emplace_back();
        appendJsonString(key, column.name);
        key.push(':');
        // Must happen before the next emplace_back, or buffered bytes would land in the following
        // column's key.
        key.flush();
    }
}

void RowJsonWriter::write(const RowLocation& row, TextOutput& out) {
    const auto& columns = table_.columns();
    // Text and memo fields go straight from the page to JSON; the rest through Value.
    const RowReader reader = table_.reader(row);
    out.push('{');
    for (size_t c = 0; c < columns.size(); ++c) {
        if (c) out.push(',');
        out.append(keys_[c]);
        const Column& column = columns[c];
        const bool isText = column.type == ColumnType::Text || column.type == ColumnType::Memo;
        // Null is settled before any bytes are fetched, which keeps a null field apart from an
        // empty text, written as "".
        if (isText && reader.isNull(column)) {
            out.append("null");
        } else if (isText) {
            const ByteView bytes = column.type == ColumnType::Memo ? reader.longValueBytes(table_.file(), column, chain_)
                                                                   : reader.fieldBytes(column);
            // text_ is lent as the decoding buffer and is overwritten by later compressed fields,
            // so one writer must not serve two threads at once.
            appendJsonJetText(out, bytes, text_);
        } else {
            appendJsonValue(out, reader.value(table_.file(), column));
        }
    }
    out.append("}\n");
}
