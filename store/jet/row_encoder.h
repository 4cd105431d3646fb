#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "store/jet/byte_writer.h"
#include "store/jet/table_def.h"

namespace orvanta::store {

// A column as the writer declares it; the numbers and positions are filled in by layoutColumns.
struct ColumnSpec {
    std::u16string name;
    ColumnType type;
    uint16_t length;
    uint8_t flags;
    uint8_t extFlags = 0;
    uint16_t number = 0;
    uint16_t varIndex = 0;
    uint16_t fixedOffset = 0;
    uint16_t fixedSize = 0;  // bytes in the fixed area; 0 for variable columns

    bool isFixed() const { return flags & kColumnFixedLength; }
};

// Columns in order with their places in a row: fixed columns packed in the fixed area, the
// others numbered in the variable-offset table.
struct TableLayout {
    std::vector<ColumnSpec> columns;
    uint16_t fixedSize = 0;
    uint16_t variableCount = 0;
    std::vector<uint16_t> variableColumns;  // column index for each variable-offset slot
    size_t overhead = 0;                    // the bytes of a row besides its variable data
};

TableLayout layoutColumns(std::vector<ColumnSpec> columns);

// One field's stored bytes, or NULL.
struct FieldBytes {
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool present = false;

    static FieldBytes null() { return {}; }
    static FieldBytes of(const std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size(), true}; }
    static FieldBytes of(const uint8_t* data, size_t size) { return {data, size, true}; }
};

// A row is [column count][fixed area][variable data][end of data][offsets, last column first]
// [variable count][null mask]; a field per column of the layout, in its order.
size_t encodedRowSize(const TableLayout& layout, std::span<const FieldBytes> fields);
void encodeRow(const TableLayout& layout, std::span<const FieldBytes> fields, const ByteWriter& row);

}  // namespace orvanta::store
