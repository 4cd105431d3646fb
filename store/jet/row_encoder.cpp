#include "store/jet/row_encoder.h"

namespace orvanta::store {

TableLayout layoutColumns(std::vector<ColumnSpec> columns) {
    TableLayout layout;
    for (size_t i = 0; i < columns.size(); ++i) {
        ColumnSpec& c = columns[i];
        c.number = static_cast<uint16_t>(i);
        if (c.flags & kColumnFixedLength) {
            c.fixedOffset = layout.fixedSize;
            layout.fixedSize = static_cast<uint16_t>(layout.fixedSize + fixedSizeOf(c.type, c.length));
        } else {
            c.varIndex = layout.variableCount++;
        }
    }
    layout.columns = std::move(columns);
    return layout;
}

size_t encodedRowSize(const TableLayout& layout, std::span<const FieldBytes> fields) {
    size_t size = 2 + layout.fixedSize + (layout.columns.size() + 7) / 8;
    if (layout.variableCount > 0) size += 2 + 2u * layout.variableCount + 2;
    for (size_t i = 0; i < layout.columns.size(); ++i)
        if (!(layout.columns[i].flags & kColumnFixedLength) && fields[i].present) size += fields[i].size;
    return size;
}

void encodeRow(const TableLayout& layout, std::span<const FieldBytes> fields, const ByteWriter& row) {
    const size_t columnCount = layout.columns.size();
    if (fields.size() != columnCount) row.fail("writer error: a row needs one field per column");
    const size_t maskSize = (columnCount + 7) / 8;
    const size_t maskAt = row.size() - maskSize;
    row.u16(0, static_cast<uint16_t>(columnCount));
    for (size_t at = 2; at < 2u + layout.fixedSize; ++at) row.u8(at, 0);
    for (size_t m = 0; m < maskSize; ++m) row.u8(maskAt + m, 0);
    for (size_t i = 0; i < columnCount; ++i) {
        const ColumnSpec& c = layout.columns[i];
        if (!fields[i].present) continue;
        row.setBit(maskAt, c.number);
        if (c.flags & kColumnFixedLength) row.slice(2u + c.fixedOffset, fixedSizeOf(c.type, c.length)).bytes(0, fields[i].data, fields[i].size);
    }
    if (layout.variableCount == 0) return;
    // Variable data in the order of the offset table, then the table itself, reversed.
    size_t at = 2u + layout.fixedSize;
    const size_t offsetsAt = maskAt - 2 - 2u * layout.variableCount;  // just above the count
    for (uint16_t k = 0; k < layout.variableCount; ++k) {
        for (size_t i = 0; i < columnCount; ++i) {
            const ColumnSpec& c = layout.columns[i];
            if ((c.flags & kColumnFixedLength) || c.varIndex != k) continue;
            row.u16(offsetsAt + 2u * (layout.variableCount - 1u - k), static_cast<uint16_t>(at));
            if (fields[i].present) {
                row.bytes(at, fields[i].data, fields[i].size);
                at += fields[i].size;
            }
        }
    }
    row.u16(offsetsAt - 2, static_cast<uint16_t>(at));  // end of data
    row.u16(maskAt - 2, layout.variableCount);
    if (offsetsAt - 2 != at) row.fail("writer error: a row's fields do not fill the space reserved for them");
}

}  // namespace orvanta::store
