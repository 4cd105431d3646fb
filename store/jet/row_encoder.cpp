/*
 * Builds the stored bytes of a row from fields that are already encoded. layoutColumns fixes each
 * column's place once, encodedRowSize gives the length of one row under that layout, and encodeRow
 * fills a writer of that length. The length has to match, because encodeRow finds the null mask
 * and the offset table by counting back from the row's end.
 */
#include "store/jet/row_encoder.h"

#include <array>
#include <cstring>

namespace orvanta::store {

TableLayout layoutColumns(std::vector<ColumnSpec> columns) {
    TableLayout layout;
    for (size_t i = 0; i < columns.size(); ++i) {
        ColumnSpec& c = columns[i];
        c.number = static_cast<uint16_t>(i);
        if (c.isFixed()) {
            // Offsets count from the start of the fixed area, not of the row: fixed columns of 4
            // and 8 bytes get offsets 0 and 4, and fixedSize ends at 12.
            c.fixedOffset = layout.fixedSize;
            c.fixedSize = fixedSizeOf(c.type, c.length);
            layout.fixedSize = static_cast<uint16_t>(layout.fixedSize + c.fixedSize);
        } else {
            c.varIndex = layout.variableCount++;
            layout.variableColumns.push_back(static_cast<uint16_t>(i));
        }
    }
    // Three columns with 12 fixed bytes and two variable ones take 2 + 12 + 1 bytes, then 2 + 4 +
    // 2 for end of data, offsets and count: 23 in all.
    layout.overhead = 2 + layout.fixedSize + (columns.size() + 7) / 8;
    if (layout.variableCount > 0) layout.overhead += 2 + 2u * layout.variableCount + 2;
    layout.columns = std::move(columns);
    return layout;
}

size_t encodedRowSize(const TableLayout& layout, std::span<const FieldBytes> fields) {
    size_t size = layout.overhead;
    // Only variable columns are added; a NULL fixed column still occupies its place, which
    // overhead already counts.
    for (uint16_t column : layout.variableColumns)
        if (fields[column].present) size += fields[column].size;
    return size;
}

void encodeRow(const TableLayout& layout, std::span<const FieldBytes> fields, const ByteWriter& row) {
    const size_t columnCount = layout.columns.size();
    if (fields.size() != columnCount) row.fail("writer error: a row needs one field per column");
    // The null mask is built aside and written once at the end of the row.
    std::array<uint8_t, 256 / 8> mask{};
    const size_t maskSize = (columnCount + 7) / 8;
    if (maskSize > mask.size()) row.fail("writer error: too many columns for a row");
    row.u16(0, static_cast<uint16_t>(columnCount));
    const ByteWriter fixedArea = row.slice(2, layout.fixedSize);
    // Zeroed first, so that NULL fields and the unused end of a short field do not keep what the
    // buffer held before.
    std::memset(fixedArea.data(), 0, fixedArea.size());
    for (size_t i = 0; i < columnCount; ++i) {
        const ColumnSpec& c = layout.columns[i];
        if (!fields[i].present) continue;
        // Column 10 sets bit 2 of byte 1. For a Boolean column RowReader takes this bit as the
        // value itself.
        mask[c.number / 8] |= static_cast<uint8_t>(1u << (c.number % 8));
        if (c.isFixed()) fixedArea.slice(c.fixedOffset, c.fixedSize).bytes(0, fields[i].data, fields[i].size);
    }
    const size_t maskAt = row.size() - maskSize;
    row.bytes(maskAt, mask.data(), maskSize);
    if (layout.variableCount == 0) return;
    // Variable data in slot order, then the end of data, the offsets (last slot first) and
    // their count, just below the mask.
    const ByteWriter trailer = row.slice(maskAt - 2 - 2u * layout.variableCount - 2, 2 + 2u * layout.variableCount + 2);
    size_t at = 2u + layout.fixedSize;
    for (uint16_t k = 0; k < layout.variableCount; ++k) {
        const FieldBytes& field = fields[layout.variableColumns[k]];
        // Offsets count from the row's start and run backwards: with three variable columns, slots
        // 0, 1 and 2 go to trailer bytes 6, 4 and 2. A NULL field gets an offset too, equal to the
        // next one, so its length is zero.
        trailer.u16(2 + 2u * (layout.variableCount - 1u - k), static_cast<uint16_t>(at));
        if (field.present) {
            row.bytes(at, field.data, field.size);
            at += field.size;
        }
    }
    // The data must end exactly where the trailer begins; a row sized for other fields would leave
    // a gap or an overlap.
    if (at != maskAt - trailer.size()) row.fail("writer error: a row's fields do not fill the space reserved for them");
    trailer.u16(0, static_cast<uint16_t>(at));  // end of data
    trailer.u16(trailer.size() - 2, layout.variableCount);
}

}  // namespace orvanta::store
