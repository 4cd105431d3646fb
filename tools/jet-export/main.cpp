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

using namespace orvanta::store;

namespace {

void appendJsonString(std::string& out, std::u16string_view text) {
    static const char digits[] = "0123456789abcdef";
    auto escapeUnit = [&](char16_t u) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out.push_back(digits[(u >> shift) & 15]);
    };
    out.push_back('"');
    size_t runStart = 0;
    auto flush = [&](size_t end) {
        if (end > runStart) out += toUtf8(text.substr(runStart, end - runStart));
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        const bool high = u >= 0xD800 && u < 0xDC00, low = u >= 0xDC00 && u < 0xE000;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            ++i;  // a whole pair stays in the run
            continue;
        }
        if (u >= 0x20 && u != '"' && u != '\\' && !high && !low) continue;
        flush(i);
        runStart = i + 1;
        switch (u) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: escapeUnit(u);  // other controls and lone surrogates
        }
    }
    flush(text.size());
    out.push_back('"');
}

// As JavaScript's Date(...).toISOString() prints a date stored as days since 1899-12-30.
std::string isoDate(double days) {
    const double ms = std::floor((days - 25569) * 86400000.0 + 0.5);
    if (!std::isfinite(ms) || std::fabs(ms) > 8.64e15) return "";
    long long total = static_cast<long long>(ms);
    long long day = total >= 0 ? total / 86400000 : -((-total + 86399999) / 86400000);
    long long msOfDay = total - day * 86400000;
    long long z = day + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long d = doy - (153 * mp + 2) / 5 + 1;
    long long m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    char year[16];
    if (y >= 0 && y <= 9999) std::snprintf(year, sizeof year, "%04lld", y);
    else std::snprintf(year, sizeof year, "%+07lld", y);
    char out[64];
    std::snprintf(out, sizeof out, "%s-%02lld-%02lldT%02lld:%02lld:%02lld.%03lldZ", year, m, d, msOfDay / 3600000,
                  (msOfDay / 60000) % 60, (msOfDay / 1000) % 60, msOfDay % 1000);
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
        for (const RowLocation& row : table->scan()) {
            out.push_back('{');
            for (size_t c = 0; c < columns.size(); ++c) {
                if (c) out.push_back(',');
                out += keys[c];
                appendJsonValue(out, table->value(row, c));
            }
            out += "}\n";
            if (out.size() > (1 << 20)) {
                std::fwrite(out.data(), 1, out.size(), stdout);
                out.clear();
            }
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    } catch (const StoreError& e) {
        std::fprintf(stderr, "jet-export: %s\n", e.what());
        return 1;
    }
}
