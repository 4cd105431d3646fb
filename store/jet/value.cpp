#include "store/jet/value.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "store/jet/jet_text.h"
#include "store/jet/text_units.h"

namespace orvanta::store {
namespace {


// Dates within 100,000,000 days of 1970 (ECMAScript's range, which jet-export's JSON keeps too);
// a stored double beyond it, or not a number, is no date and shows as empty.
constexpr double kDateRangeDays = 1e8;
constexpr double kDaysTo1970 = 25569;

std::string formatDateTime(double days) {
    if (!(std::fabs(days - kDaysTo1970) <= kDateRangeDays)) return {};
    // Split into whole days and seconds of the day; dates before 1899-12-30 count the time
    // forwards from the day, as the engine stores them.
    double whole = std::trunc(days);
    double fraction = std::fabs(days - whole);
    long long seconds = std::llround(fraction * 86400.0);
    long long day = static_cast<long long>(whole);
    if (seconds >= 86400) {
        seconds -= 86400;
        day += days < 0 ? -1 : 1;
    }
    const CivilDate date = civilFromDays(day - static_cast<long long>(kDaysTo1970));
    char out[128];
    std::snprintf(out, sizeof out, "%04lld-%02d-%02d %02lld:%02lld:%02lld", date.year, date.month, date.day,
                  seconds / 3600, (seconds / 60) % 60, seconds % 60);
    return out;
}

}  // namespace

// Howard Hinnant's days-to-civil algorithm: eras of 400 years, years starting in March.
CivilDate civilFromDays(long long daysSince1970) {
    const long long z = daysSince1970 + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

std::string formatDouble(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    char out[64];
    auto result = std::to_chars(out, out + sizeof out, value);
    return std::string(out, result.ptr);
}

std::u16string displayText(const Value& value) {
    switch (value.kind) {
        case Value::Kind::Null: return {};
        case Value::Kind::Boolean: return value.integer ? u"True" : u"False";
        case Value::Kind::Integer: return asciiToUtf16(std::to_string(value.integer));
        case Value::Kind::Real: return asciiToUtf16(formatDouble(value.real));
        case Value::Kind::DateTime: return asciiToUtf16(formatDateTime(value.real));
        case Value::Kind::Decimal:
        case Value::Kind::Guid:
        case Value::Kind::Text: return value.text;
        case Value::Kind::Binary: {
            const char* const digits = kUpperHexDigits;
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
