#pragma once

#include <cstdint>

#include "store/jet/byte_view.h"
#include "store/jet/jet_file.h"
#include "store/jet/long_value.h"
#include "store/jet/table_def.h"
#include "store/jet/value.h"

namespace orvanta::store {

// Finds the fields of one row. A row is: column count, fixed area, variable data, then from the
// end backwards the null mask, the variable-column count and the variable offsets (last first,
// the end-of-data offset lowest). The mask is addressed by column number; a set bit means present.
class RowReader {
public:
    // owner: the row's place in its table's record of long-value chains, where one is kept.
    RowReader(ByteView row, const TableDef& table, LongValueOwner owner = {});

    // NULL when the column is absent from this row or its mask bit is clear.
    bool isNull(const Column& column) const;
    // The raw bytes of a non-NULL, non-Boolean field.
    ByteView fieldBytes(const Column& column) const;

    // The long value of a non-NULL Memo or OLE field (see longValueBytes).
    ByteView longValueBytes(const JetFile& file, const Column& column, std::vector<uint8_t>& scratch) const;

    Value value(const JetFile& file, const Column& column) const;
    // Text and Memo fields as text, without building a Value; other types via displayText.
    std::u16string text(const JetFile& file, const Column& column) const;

private:
    bool maskBit(uint16_t number) const;

    ByteView row_;
    LongValueOwner owner_;
    uint16_t columnCount_ = 0;
    size_t maskOffset_ = 0;
    uint16_t variableCount_ = 0;
    size_t offsetsEnd_ = 0;  // position just past the end-of-data offset entry
    uint16_t endOfData_ = 0;
    size_t fixedLimit_ = 0;  // the fixed area cannot reach past this
};

}  // namespace orvanta::store
