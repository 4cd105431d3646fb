/*
 * Gives the text shown for a stored value. displayText chooses by the value's kind: numbers, dates
 * and bytes are formatted here, while kinds that already carry text pass through unchanged.
 * Numbers and dates are built as narrow ASCII strings first and then widened character by
 * character.
 */
#include "value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "jet_text.h"

namespace orvanta::store {
namespace {

std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string formatDateTime(double days) {
    // Split into whole days and seconds of the day; dates before 1899-12-30 count the time
    // forwards from the day, as the engine stores them.
    double whole = std::trunc(days);
    // The fraction loses its sign: -1.25 gives day -1 and 0.25, shown as 1899-12-29 06:00:00.
    double fraction = std::fabs(days - whole);
    long long seconds = std::llround(fraction * 86400.0);
    long long day = static_cast<long long>(whole);
    if (seconds >= 86400) {
        seconds -= 86400;
        day += days < 0 ? -1 : 1;
    }
    // Civil date from days since 1970-01-01 (Howard Hinnant's algorithm).
    long long z = day - 25569 + 719468;
    // An era is 400 years, 146097 days. Division truncates towards zero, so a negative z is moved
    // down first to keep doe from going negative.
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long d = doy - (153 * mp + 2) / 5 + 1;
    long long m = mp < 10 ? mp + 3 : mp - 9;
    // Years here begin in March, which puts the leap day last, so January and February belong to
    // the next civil year. Day 0 gives yoe 299, doy 304 and mp 9: 1899-12-30.
    if (m <= 2) ++y;
    char out[128];
    std::snprintf(out, sizeof out, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", y, m, d, seconds / 3600,
                  (seconds / 60) % 60, seconds % 60);
    return out;
}

}  // namespace

std::string formatDouble(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    char out[64];
    auto result = std::to_chars(out, out + sizeof out, value);
    // to_chars writes the shortest digits that read back as the same double and no terminating
    // zero, so the end comes from result.ptr.
    return std::string(out, result.ptr);
}

std::u16string displayText(const Value& value) {
    switch (value.kind) {
        case Value::Kind::Null: return {};
        case Value::Kind::Boolean: return value.integer ? u"True" : u"False";
        case Value::Kind::Integer: return ascii(std::to_string(value.integer));
        case Value::Kind::Real: return ascii(formatDouble(value.real));
        case Value::Kind::DateTime: return ascii(formatDateTime(value.real));
        case Value::Kind::Decimal:
        case Value::Kind::Guid:
        case Value::Kind::Text: return value.text;
        case Value::Kind::Binary: {
            static const char digits[] = "0123456789ABCDEF";
            std::u16string hex;
            hex.reserve(value.bytes.size() * 2);
            for (uint8_t b : value.bytes) {
                hex.push_back(static_cast<char16_t>(digits[b >> 4]));
                hex.push_back(static_cast<char16_t>(digits[b & 15]));
            }
            return hex;
        }
    }
    return {};
}

}  // namespace orvanta::store
