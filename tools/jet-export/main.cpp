// jet-export FILE          prints the user tables of a Jet 4 database, one per line
// jet-export FILE TABLE    prints TABLE as JSON lines, one object per row, keys in column order
//
// Values: numbers as JSON numbers, Currency/Numeric and GUID as strings, dates as ISO-8601 UTC
// strings with milliseconds, binary and OLE as {"hex": "..."}, NULL as null.

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include "database.h"
#include "jet_text.h"
#include "long_value.h"

using namespace orvanta::store;

namespace {

// As JSON.stringify writes a string: quotes, backslashes and control characters escaped, lone
// surrogates as \u escapes, everything else as UTF-8.
// unitAt(i) gives UTF-16 code unit i of n.
template <typename UnitAt>
void appendJsonUnits(std::string& out, size_t n, UnitAt unitAt) {
    static const char digits[] = "0123456789abcdef";
    // At most six bytes per code unit (a \u escape), plus the quotes: write through a pointer
    // into room made up front, then trim.
    const size_t start = out.size();
    out.resize(start + 6 * n + 2);
    char* p = out.data() + start;
    *p++ = '"';
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = unitAt(i);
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
        if (c >= 0xD800 && c < 0xE000) {
            const uint32_t next = i + 1 < n ? unitAt(i + 1) : 0;
            if (c < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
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
    out.resize(static_cast<size_t>(p - out.data()));
}

void appendJsonString(std::string& out, std::u16string_view text) {
    appendJsonUnits(out, text.size(), [&](size_t i) { return text[i]; });
}

// A stored text value: raw UTF-16LE goes straight from the page; compressed text is decoded first.
void appendJsonJetText(std::string& out, ByteView bytes, std::u16string& scratch) {
    const uint8_t* p = bytes.data();
    if (bytes.size() > 2 && p[0] == 0xFF && p[1] == 0xFE) {
        decodeJetTextInto(bytes, scratch);
        appendJsonString(out, scratch);
        return;
    }
    appendJsonUnits(out, bytes.size() / 2, [p](size_t i) { return static_cast<uint32_t>(p[2 * i] | (p[2 * i + 1] << 8)); });
}

// As JavaScript's Date(...).toISOString() prints a date stored as days since 1899-12-30.
std::string isoDate(double days) {
    const double ms = std::floor((days - 25569) * 86400000.0 + 0.5);
    if (!std::isfinite(ms) || std::fabs(ms) > 8.64e15) return "";
    long long total = static_cast<long long>(ms);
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

void appendJsonValue(std::string& out, const Value& v) {
    switch (v.kind) {
        case Value::Kind::Null: out += "null"; break;
        case Value::Kind::Boolean: out += v.integer ? "true" : "false"; break;
        case Value::Kind::Integer: out += std::to_string(v.integer); break;
        case Value::Kind::Real: out += std::isfinite(v.real) ? formatDouble(v.real) : "null"; break;
        case Value::Kind::DateTime: {
            std::string iso = isoDate(v.real);
            if (iso.empty()) out += "null";
            else out += '"' + iso + '"';
            break;
        }
        case Value::Kind::Decimal:
        case Value::Kind::Guid:
        case Value::Kind::Text: appendJsonString(out, v.text); break;
        case Value::Kind::Binary: {
            static const char digits[] = "0123456789abcdef";
            out += "{\"hex\":\"";
            for (uint8_t b : v.bytes) {
                out.push_back(digits[b >> 4]);
                out.push_back(digits[b & 15]);
            }
            out += "\"}";
            break;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: jet-export FILE [TABLE]\n");
        return 2;
    }
    try {
        Database db = Database::open(argv[1]);
        std::string out;
        if (argc == 2) {
            for (const auto& name : db.tableNames()) out += toUtf8(name) + "\n";
            std::fwrite(out.data(), 1, out.size(), stdout);
            return 0;
        }
        auto table = db.table(fromUtf8(argv[2]));
        const auto& columns = table->columns();
        std::vector<std::string> keys;
        for (const auto& c : columns) {
            std::string key;
            appendJsonString(key, c.name);
            keys.push_back(key + ":");
        }
        // Text and memo fields go straight from the page to JSON; the rest through Value.
        std::u16string text;
        std::vector<uint8_t> scratch;
        out.reserve(2 << 20);
        for (const RowLocation& row : table->scan()) {
            const RowReader reader = table->reader(row);
            out.push_back('{');
            for (size_t c = 0; c < columns.size(); ++c) {
                if (c) out.push_back(',');
                out += keys[c];
                const Column& column = columns[c];
                const bool isText = column.type == ColumnType::Text || column.type == ColumnType::Memo;
                if (isText && reader.isNull(column)) {
                    out += "null";
                } else if (isText) {
                    ByteView bytes = reader.fieldBytes(column);
                    if (column.type == ColumnType::Memo) bytes = longValueBytes(table->file(), bytes, scratch);
                    appendJsonJetText(out, bytes, text);
                } else {
                    appendJsonValue(out, reader.value(table->file(), column));
                }
            }
            out += "}\n";
            if (out.size() > (1 << 20) - (64 << 10)) {
                std::fwrite(out.data(), 1, out.size(), stdout);
                out.clear();
            }
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jet-export: %s\n", e.what());
        return 1;
    }
}
