/*
 * Locates and decodes the fields of one stored row. The constructor works from the row's end
 * towards its front, finding the null mask and the variable offset table and checking that they
 * fit. fieldBytes relies on those positions to cut out a column's bytes, and value and text decode
 * them by column type. isNull has to be asked before fieldBytes, which does not look at the mask.
 * Long values are read from the file under the owner given at construction, so a chain is recorded
 * against this row.
 */
#include "store/jet/row_reader.h"

#include <cstdio>
#include <string>

#include "store/jet/jet_text.h"
#include "store/jet/long_value.h"
#include "store/jet/text_units.h"

namespace orvanta::store {
namespace {


// Exact decimal text of an unsigned magnitude held in 32-bit limbs, least significant first.
std::string decimalText(std::vector<uint32_t> limbs, int scale, bool negative) {
    // Digits are collected in reverse, least significant first, one for each division of the whole
    // number by ten.
    std::string digits;
    auto isZero = [&] {
        for (uint32_t l : limbs)
            if (l) return false;
        return true;
    };
    while (!isZero()) {
        uint64_t remainder = 0;
        // Long division from the top limb down. The remainder carried on is below 10, so each
        // quotient fits back into 32 bits.
        for (size_t i = limbs.size(); i-- > 0;) {
            uint64_t cur = (remainder << 32) | limbs[i];
            limbs[i] = static_cast<uint32_t>(cur / 10);
            remainder = cur % 10;
        }
        digits.push_back(static_cast<char>('0' + remainder));
    }
    while (static_cast<int>(digits.size()) <= scale) digits.push_back('0');
    // A negative zero gets no minus sign.
    std::string out = negative && digits.find_first_not_of('0') != std::string::npos ? "-" : "";
    // The padding above leaves at least one digit before the point: magnitude 5 at scale 4 becomes
    // 0.0005, and zero at scale 0 becomes 0. Trailing zeros stay, so 12500 at scale 4 gives
    // 1.2500.
    for (size_t i = digits.size(); i-- > 0;) {
        out.push_back(digits[i]);
        if (scale > 0 && i == static_cast<size_t>(scale)) out.push_back('.');
    }
    return out;
}

// The first three groups are printed as one 32-bit and two 16-bit numbers, the last eight bytes in
// stored order. The text is 36 characters, which the buffer holds with its terminator.
std::string guidText(ByteView b) {
    char out[40];
    std::snprintf(out, sizeof out, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", b.u32(0), b.u16(4), b.u16(6),
                  b.u8(8), b.u8(9), b.u8(10), b.u8(11), b.u8(12), b.u8(13), b.u8(14), b.u8(15));
    return out;
}

}  // namespace

RowReader::RowReader(ByteView row, const TableDef& table, LongValueOwner owner) : row_(row), owner_(owner) {
    // The row's own count sizes the mask, not the table's; a column numbered beyond it reads as
    // absent.
    columnCount_ = row.u16(0);
    const size_t maskSize = (columnCount_ + 7u) / 8u;
    // Checked before the subtraction below, which would otherwise wrap around. Nine columns need
    // two mask bytes, besides the two of the count itself.
    if (maskSize + 2 > row.size()) row.fail("row claims " + std::to_string(columnCount_) + " columns, more than it has room for");
    maskOffset_ = row.size() - maskSize;
    // The table definition decides whether an offset table is expected; the row has no mark of its
    // own for it.
    if (table.variableColumns > 0) {
        if (maskOffset_ < 4) row.fail("row too short for its variable-column table");
        variableCount_ = row.u16(maskOffset_ - 2);
        // One entry more than there are variable columns, for the end of data. With the mask at 30
        // and two columns, the count sits at 28, slot 0 at 26, slot 1 at 24 and the end of data at
        // 22, which becomes offsetsEnd_.
        size_t tableBytes = 2u * (variableCount_ + 1u);
        if (tableBytes + 2 + 2 > maskOffset_) row.fail("row claims " + std::to_string(variableCount_) + " variable columns, more than it has room for");
        offsetsEnd_ = maskOffset_ - 2 - tableBytes;
        endOfData_ = row.u16(offsetsEnd_);
        if (endOfData_ > offsetsEnd_) row.fail("row's variable data runs into its offset table");
        fixedLimit_ = offsetsEnd_;
    } else {
        fixedLimit_ = maskOffset_;
    }
}

bool RowReader::maskBit(uint16_t number) const {
    if (number >= columnCount_) return false;
    return (row_.u8(maskOffset_ + number / 8) >> (number % 8)) & 1;
}

bool RowReader::isNull(const Column& column) const {
    // A Boolean's mask bit is its value, so a clear bit means false and not NULL.
    if (column.type == ColumnType::Boolean) return false;
    if (!maskBit(column.number)) return true;
    // The row may list fewer variable columns than the table has; a column past its count has no
    // offset entry to read.
    return !column.isFixed() && column.varIndex >= variableCount_;
}

ByteView RowReader::fieldBytes(const Column& column) const {
    if (column.isFixed()) {
        const size_t size = fixedSizeOf(column.type, column.length);
        const size_t start = 2u + column.fixedOffset;
        // The limit is the start of the offset table, or of the mask where the table has no
        // variable columns.
        if (start + size > fixedLimit_) row_.fail("fixed column '" + toUtf8(column.name) + "' lies outside its row");
        return row_.slice(start, size);
    }
    // Entry k of the reversed offset table sits just below the variable-column count.
    const size_t entry = maskOffset_ - 4 - 2u * column.varIndex;
    // Needs varIndex below variableCount_, which isNull establishes; a larger index would read
    // below the offset table. With the mask at 30, column 0 starts at the offset stored at 26 and
    // ends at the one stored at 24.
    const uint16_t start = row_.u16(entry);
    const uint16_t end = row_.u16(entry - 2);  // the next entry down; after the last one, end-of-data
    // Equal bounds are valid and give an empty field. The order is checked first because the
    // length below is a subtraction.
    if (start > end || end > offsetsEnd_)
        row_.fail("variable column '" + toUtf8(column.name) + "' has bad bounds " + std::to_string(start) + ".." + std::to_string(end));
    return row_.slice(start, end - start);
}

ByteView RowReader::longValueBytes(const JetFile& file, const Column& column, std::vector<uint8_t>& scratch) const {
    // The qualifier is needed: the bare name would find this member instead of the free function.
    // For a chain the result points into scratch, so the caller must keep scratch alive and
    // unchanged while using it.
    return store::longValueBytes(file, fieldBytes(column), scratch, owner_);
}

std::u16string RowReader::text(const JetFile& file, const Column& column) const {
    // NULL comes back as an empty string, here and for Memo, so a caller that must tell the two
    // apart asks isNull.
    if (column.type == ColumnType::Text) return isNull(column) ? std::u16string() : decodeJetText(fieldBytes(column));
    if (column.type == ColumnType::Memo) {
        if (isNull(column)) return {};
        std::vector<uint8_t> scratch;
        return decodeJetText(longValueBytes(file, column, scratch));
    }
    return displayText(value(file, column));
}

Value RowReader::value(const JetFile& file, const Column& column) const {
    Value v;
    // Handled before the NULL test and fieldBytes, since the value lies in the mask and not in the
    // row's data.
    if (column.type == ColumnType::Boolean) {
        v.kind = Value::Kind::Boolean;
        v.integer = maskBit(column.number) ? 1 : 0;
        return v;
    }
    // NULL is returned as a Value left at its defaults.
    if (isNull(column)) return v;
    ByteView b = fieldBytes(column);
    switch (column.type) {
        case ColumnType::Byte: v.kind = Value::Kind::Integer; v.integer = b.u8(0); break;
        case ColumnType::Integer: v.kind = Value::Kind::Integer; v.integer = b.i16(0); break;
        case ColumnType::Long: v.kind = Value::Kind::Integer; v.integer = b.i32(0); break;
        case ColumnType::Single: v.kind = Value::Kind::Real; v.real = b.f32(0); break;
        case ColumnType::Double: v.kind = Value::Kind::Real; v.real = b.f64(0); break;
        case ColumnType::DateTime: v.kind = Value::Kind::DateTime; v.real = b.f64(0); break;
        case ColumnType::Currency: {
            int64_t raw = static_cast<int64_t>(b.u64(0));
            // Negated as unsigned, because the most negative 64-bit number has no positive
            // counterpart in int64_t.
            uint64_t magnitude = raw < 0 ? 0 - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
            v.kind = Value::Kind::Decimal;
            // Currency is an integer count of ten-thousandths: raw -12345 gives -1.2345. The
            // magnitude is split low half first, as decimalText expects.
            v.text = asciiToUtf16(decimalText({static_cast<uint32_t>(magnitude), static_cast<uint32_t>(magnitude >> 32)}, 4, raw < 0));
            break;
        }
        case ColumnType::Numeric: {
            // Sign byte, then four 32-bit words, most significant word first.
            std::vector<uint32_t> limbs = {b.u32(13), b.u32(9), b.u32(5), b.u32(1)};
            v.kind = Value::Kind::Decimal;
            // The limbs are listed from the field's last word to its first to put the least
            // significant in front. The scale comes from the column definition, as the row does
            // not store it.
            v.text = asciiToUtf16(decimalText(limbs, column.scale, b.u8(0) & 0x80));
            break;
        }
        case ColumnType::Guid: v.kind = Value::Kind::Guid; v.text = asciiToUtf16(guidText(b)); break;
        case ColumnType::Text: v.kind = Value::Kind::Text; v.text = decodeJetText(b); break;
        case ColumnType::Memo: {
            std::vector<uint8_t> scratch;
            v.kind = Value::Kind::Text;
            v.text = decodeJetText(longValueBytes(file, column, scratch));
            break;
        }
        // Copied out, so the Value does not depend on the view into the page.
        case ColumnType::Binary: v.kind = Value::Kind::Binary; v.bytes.assign(b.data(), b.data() + b.size()); break;
        // Reading the same chain again for this row is accepted; the owner record refuses it only
        // for a different row.
        case ColumnType::Ole: v.kind = Value::Kind::Binary; v.bytes = readLongValue(file, b, owner_); break;
        default:
            row_.fail("column '" + toUtf8(column.name) + "' has unsupported type " + std::to_string(static_cast<int>(column.type)));
    }
    return v;
}

}  // namespace orvanta::store
