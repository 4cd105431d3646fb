#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvanta::store {

// One field of one row, as the file holds it.
struct Value {
    enum class Kind : uint8_t {
        Null,
        Boolean,   // integer is 0 or 1
        Integer,   // Byte, Integer, Long
        Real,      // Single (widened), Double
        DateTime,  // real: days since 1899-12-30
        Decimal,   // Currency, Numeric: exact decimal text in text
        Guid,      // text: lower-case hex groups
        Text,      // Text, Memo
        Binary,    // Binary, OLE
    };

    Kind kind = Kind::Null;
    int64_t integer = 0;
    double real = 0;
    std::u16string text;
    std::vector<uint8_t> bytes;

    bool isNull() const { return kind == Kind::Null; }
};

// The text a grid shows for a field: numbers in decimal, text as stored, NULL as empty.
std::u16string displayText(const Value& value);

struct CivilDate {
    long long year;
    int month;  // 1..12
    int day;    // 1..31
};
// The proleptic Gregorian date of a day counted from 1970-01-01 (negative before it).
CivilDate civilFromDays(long long daysSince1970);

// Shortest decimal text that reads back as the same double.
std::string formatDouble(double value);

}  // namespace orvanta::store
