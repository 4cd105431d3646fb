#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/jet/jet_file.h"

namespace orvanta::store {

enum class ColumnType : uint8_t {
    Boolean = 0x01,
    Byte = 0x02,
    Integer = 0x03,
    Long = 0x04,
    Currency = 0x05,
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,
    Binary = 0x09,
    Text = 0x0A,
    Ole = 0x0B,
    Memo = 0x0C,
    Guid = 0x0F,
    Numeric = 0x10,
};

inline constexpr uint8_t kColumnFixedLength = 0x01;
inline constexpr uint8_t kColumnAutoNumber = 0x04;

struct Column {
    std::u16string name;
    ColumnType type;
    uint16_t number;        // bit in the null mask; deleted columns leave gaps
    uint16_t varIndex;      // slot in the row's variable offset table
    uint16_t fixedOffset;   // inside the fixed area, which starts after the row's column count
    uint16_t length;        // in bytes
    uint8_t flags;
    uint8_t precision;      // Numeric only
    uint8_t scale;          // Numeric only

    bool isFixed() const { return flags & kColumnFixedLength; }
};

// What a table definition (tdef) says: counts, usage-map pointers and the live columns,
// ordered by column number, which is the order rows and results use.
struct TableDef {
    uint32_t page = 0;
    uint32_t rowCount = 0;
    uint32_t autoNumber = 0;
    uint16_t maxColumns = 0;
    uint16_t variableColumns = 0;
    uint32_t ownedPagesMap = 0;
    uint32_t freePagesMap = 0;
    std::vector<Column> columns;
};

TableDef readTableDef(const JetFile& file, uint32_t page);

// Bytes a fixed column of this type takes in a row; 0 for types kept elsewhere.
uint16_t fixedSizeOf(ColumnType type, uint16_t declaredLength);

}  // namespace orvanta::store
