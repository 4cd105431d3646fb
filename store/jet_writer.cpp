/*
 * Builds a complete Jet 4 database in memory, with a catalog and one table of numbered entries,
 * and puts it on disk through a temporary file and a rename. All pages live in one growing buffer;
 * row packers fill the data pages and return row pointers, which the index and the long-value
 * fields store. Bodies are written first, then entry rows, index, usage maps, catalog and table
 * definition, and last the global map and header, because later steps record page numbers that
 * earlier ones produced. Allocating a page can move the buffer, so a raw page pointer is good only
 * until the next allocation.
 */
#include "jet_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "jet_header.h"
#include "jet_text.h"
#include "store_error.h"
#include "table_def.h"

namespace orvanta::store {
namespace {

constexpr uint32_t kMagic = 1625;
constexpr uint32_t kIndexMagic = 1923;
constexpr uint16_t kMaxRowsPerPage = 255;
constexpr size_t kDataHeader = 14;
// 4096 less the 14-byte header, one 2-byte slot and the 4 spare bytes gives 4076.
constexpr size_t kMaxLongValueRow = 4076;      // a long-value page holding one row, less 4 spare bytes
// Each row of a chain opens with a 4-byte pointer to the next, leaving 4072 bytes for data.
constexpr size_t kLongValueChunk = kMaxLongValueRow - 4;
constexpr size_t kInlineLongValueMax = 64;
constexpr size_t kCompressibleMemoMax = 1024;  // longer memo text is never compressed
constexpr uint32_t kLongValueLengthMax = 0x3FFFFFFF;
constexpr uint16_t kTitleMaxUnits = 255;
// One bit per page after a 4-byte page header: 4092 * 8 = 32,736 pages.
constexpr uint32_t kPagesPerBitmapPage = (kPageSize - 4) * 8;
constexpr size_t kInlineMapBytes = 64;          // 512 pages, the size Jet itself uses
// One type byte and 17 four-byte pointers make 69 bytes, the same as an inline map's type, start
// page and 64 bitmap bytes.
constexpr size_t kReferenceMapPages = 17;       // a 69-byte row of page pointers
// Entries fill the page from byte 480 on; the bitmask from byte 27 up to there has a bit for each
// position an entry can end at.
constexpr size_t kIndexEntriesStart = 0x1E0;
constexpr size_t kIndexBitmaskStart = 27;
constexpr size_t kLeafEntrySize = 9;
constexpr size_t kNodeEntrySize = 13;

// Fixed page plan; everything after page 5 is allocated as it is written.
constexpr uint32_t kGlobalMapPage = 1;
constexpr uint32_t kCatalogTdefPage = 2;
constexpr uint32_t kUsageMapPage = 3;
constexpr uint32_t kCatalogDataPage = 4;
constexpr uint32_t kEntryTdefPage = 5;
// Each value is a slot number on the usage map page, so the order must match the mapPages list in
// buildEntryDatabase.
enum UsageMapRow : uint32_t {
    kCatalogOwned, kCatalogFree, kEntryOwned, kEntryFree, kBodyOwned, kBodyFree, kIndexOwned, kUsageMapRows
};
// A row pointer holds the page above the low 8 bits and the slot in them: kEntryOwned, slot 2 on
// page 3, is 0x302.
constexpr uint32_t mapPointer(UsageMapRow row) { return (kUsageMapPage << 8) | row; }

// Bytes are stored low first, whatever the host's own order.
void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void append16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void append32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void appendBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

std::string entryName(const Entry& e) { return "entry " + std::to_string(e.number); }

// The file being built: whole pages, appended as they are needed.
class PageFile {
public:
    // The new page's number is the page count before growing. The page starts zeroed, which the
    // writers rely on for fields they leave alone and for bitmaps they only OR into.
    uint32_t allocate(uint8_t type) {
        const uint32_t number = pageCount();
        bytes_.resize(bytes_.size() + kPageSize, 0);
        uint8_t* p = page(number);
        p[0] = type;
        p[1] = 0x01;
        return number;
    }
    // The pointer goes stale at the next allocate, which may move the buffer.
    uint8_t* page(uint32_t number) { return bytes_.data() + static_cast<size_t>(number) * kPageSize; }
    uint32_t pageCount() const { return static_cast<uint32_t>(bytes_.size() / kPageSize); }
    std::vector<uint8_t> release() { return std::move(bytes_); }
    void reserve(size_t pages) { bytes_.reserve(pages * kPageSize); }

private:
    std::vector<uint8_t> bytes_;
};

// Rows packed from the end of a data page downwards, slots in order, free space kept exact.
class RowPacker {
public:
    // Writes the header of an empty page at once, so a page that gets no rows still has a correct
    // free-space count. The spare bytes are held back by fits but still counted as free in the
    // header.
    RowPacker(PageFile& file, uint32_t page, uint32_t owner, size_t spare = 0) : file_(file), page_(page), spare_(spare) {
        put32(file_.page(page_) + 4, owner);
        update();
    }
    // Counts the new row's own 2-byte slot too. On an empty page with no spare, 14 + 2 + length
    // may reach 4096, so a row of up to 4080 bytes fits.
    bool fits(size_t length) const {
        return count_ < kMaxRowsPerPage && kDataHeader + 2u * (count_ + 1u) + length + spare_ <= end_;
    }
    // The row must fit: callers ask fits first or start a fresh page. Returns the row pointer for
    // others to store.
    uint32_t add(const std::vector<uint8_t>& row) {
        uint8_t* p = file_.page(page_);
        end_ -= row.size();
        std::memcpy(p + end_, row.data(), row.size());
        put16(p + kDataHeader + 2u * count_, static_cast<uint32_t>(end_));
        ++count_;
        update();
        // The count has already gone up, so the new slot is one less. The limit of 255 rows keeps
        // it within the pointer's 8 bits.
        return (page_ << 8) | (count_ - 1u);
    }
    uint32_t page() const { return page_; }

private:
    void update() {
        uint8_t* p = file_.page(page_);
        // Free space is the gap between the end of the slot table and the lowest row.
        put16(p + 2, static_cast<uint32_t>(end_ - (kDataHeader + 2u * count_)));
        put16(p + 12, count_);
    }

    PageFile& file_;
    uint32_t page_;
    size_t spare_;
    // Start of the lowest row so far; the next one is placed to end here.
    size_t end_ = kPageSize;
    uint16_t count_ = 0;
};

struct ColumnSpec {
    std::u16string name;
    ColumnType type;
    uint16_t length;
    uint8_t flags;
    uint8_t extFlags = 0;
    // Filled in by layoutColumns.
    uint16_t number = 0;
    uint16_t varIndex = 0;
    uint16_t fixedOffset = 0;
};

struct TableLayout {
    std::vector<ColumnSpec> columns;
    uint16_t fixedSize = 0;
    uint16_t variableCount = 0;
};

// Numbers the columns in the order given. Fixed columns get byte offsets that add up their sizes,
// the others get slots in the variable offset table. In the entry table the number column takes
// fixed offset 0, the title slot 0 and the body slot 1.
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

using FieldValue = std::optional<std::vector<uint8_t>>;

// [column count][fixed area][variable data][end of data][offsets, last column first][count][null mask]
std::vector<uint8_t> buildRow(const TableLayout& layout, const std::vector<FieldValue>& values) {
    // The values run parallel to the layout's columns. A missing value is NULL; a present but
    // empty one sets its mask bit and takes no bytes. With entry 7, no title and a body, the row
    // opens with 2 + 4 bytes, both offsets are 6, and the mask is binary 101.
    std::vector<uint8_t> row;
    const size_t columnCount = layout.columns.size();
    append16(row, static_cast<uint32_t>(columnCount));
    // The fixed area has its full size from the start, so a NULL fixed column leaves zeros and the
    // others keep their offsets.
    row.resize(2 + layout.fixedSize, 0);
    std::vector<uint16_t> offsets(layout.variableCount, 0);
    std::vector<uint8_t> mask((columnCount + 7) / 8, 0);
    for (size_t i = 0; i < columnCount; ++i) {
        const ColumnSpec& c = layout.columns[i];
        // A set bit means the column has a value.
        if (values[i]) mask[c.number / 8] |= static_cast<uint8_t>(1u << (c.number % 8));
        if (c.flags & kColumnFixedLength) {
            // Copies the value's own length, so the value must be exactly as wide as its column;
            // le16, le32 and dateBytes build them so.
            if (values[i]) std::memcpy(row.data() + 2 + c.fixedOffset, values[i]->data(), values[i]->size());
        }
    }
    // Goes by slot so that the data lies in offset order and each value ends where the next one
    // begins.
    for (uint16_t k = 0; k < layout.variableCount; ++k) {
        for (size_t i = 0; i < columnCount; ++i) {
            const ColumnSpec& c = layout.columns[i];
            if ((c.flags & kColumnFixedLength) || c.varIndex != k) continue;
            // Taken before the data is added, so a NULL column gets the same offset as whatever
            // follows it, a range of no length.
            offsets[k] = static_cast<uint16_t>(row.size());
            if (values[i]) appendBytes(row, *values[i]);
        }
    }
    if (layout.variableCount > 0) {
        // The size is read before the two bytes are added, so it names the position right after
        // the last value.
        append16(row, static_cast<uint32_t>(row.size()));  // end of data
        for (size_t k = layout.variableCount; k-- > 0;) append16(row, offsets[k]);
        append16(row, layout.variableCount);
    }
    appendBytes(row, mask);
    return row;
}

// usageMap is a row pointer, while rootPage is a plain page number.
struct IndexSpec {
    uint16_t column;
    uint32_t usageMap;
    uint32_t rootPage;
    uint32_t rowCount;
    std::u16string name;
};

// Both maps are row pointers, listing the pages that hold one column's long values.
struct LongValueMaps {
    uint16_t column;
    uint32_t owned;
    uint32_t free;
};

// Names in a definition are stored uncompressed, after a 2-byte length that counts bytes, not
// characters.
void appendName(std::vector<uint8_t>& out, const std::u16string& name) {
    auto bytes = encodeJetText(name, false);
    if (!bytes) throw StoreError("the name '" + toUtf8(name) + "' cannot be stored");
    append16(out, static_cast<uint32_t>(bytes->size()));
    appendBytes(out, *bytes);
}

// For names kept as row data in the catalog, where compression is allowed and the row's offsets
// give the length.
std::vector<uint8_t> encodeStoredText(const std::u16string& text) {
    auto bytes = encodeJetText(text, true);
    if (!bytes) throw StoreError("the name '" + toUtf8(text) + "' cannot be stored");
    return *bytes;
}

// Builds the definition in a separate buffer and copies it to its reserved page once its size is
// known. The sections follow each other without gaps, and a reader finds each from the counts in
// the header, so their order and sizes must stay as they are. At most one index is described.
void writeTableDefinition(PageFile& file, uint32_t page, char tableType, const TableLayout& layout, uint32_t rowCount,
                          uint32_t autoNumber, uint32_t ownedMap, uint32_t freeMap, const std::optional<IndexSpec>& index,
                          const std::vector<LongValueMaps>& longValueMaps) {
    std::vector<uint8_t> def(63, 0);
    def[0] = kTableDefinitionPage;
    def[1] = 0x01;
    put32(&def[12], kMagic);
    put32(&def[16], rowCount);
    put32(&def[20], autoNumber);
    def[24] = 0x01;
    def[40] = static_cast<uint8_t>(tableType);
    put16(&def[41], static_cast<uint32_t>(layout.columns.size()));
    put16(&def[43], layout.variableCount);
    put16(&def[45], static_cast<uint32_t>(layout.columns.size()));
    put32(&def[47], index ? 1 : 0);
    put32(&def[51], index ? 1 : 0);
    put32(&def[55], ownedMap);
    put32(&def[59], freeMap);
    // This 12-byte block stands before the column descriptors, and readTableDef skips one per
    // index, so it must be present exactly when the header counts an index.
    if (index) {
        append32(def, 0);
        append32(def, index->rowCount);
        append32(def, 0);
    }
    // Each descriptor takes 25 bytes. All of them come before the first name, since readTableDef
    // works out where the names start from the column count.
    for (const ColumnSpec& c : layout.columns) {
        def.push_back(static_cast<uint8_t>(c.type));
        append32(def, kMagic);
        append16(def, c.number);
        append16(def, c.varIndex);
        append16(def, c.number);  // position among live columns: all columns are live
        const bool text = c.type == ColumnType::Text || c.type == ColumnType::Memo;
        append32(def, text ? 0x0409 : 0);  // General sort order for text
        def.push_back(c.flags);
        def.push_back(c.extFlags);
        append32(def, 0);
        append16(def, c.fixedOffset);
        append16(def, c.length);
    }
    // Same order as the descriptors: the reader pairs them by position.
    for (const ColumnSpec& c : layout.columns) appendName(def, c.name);
    if (index) {
        append32(def, kIndexMagic);
        // There is room for ten key columns; the nine unused slots hold 0xFFFF.
        for (int slot = 0; slot < 10; ++slot) {
            append16(def, slot == 0 ? index->column : 0xFFFF);
            def.push_back(slot == 0 ? 1 : 0);  // ascending
        }
        append32(def, index->usageMap);
        append32(def, index->rootPage);
        append32(def, 0);
        def.push_back(0x89);  // unique, required, as Access marks a primary key
        def.insert(def.end(), 5, 0);

        append32(def, kMagic);
        append32(def, 0);           // logical index number
        append32(def, 0);           // the real index it uses
        def.push_back(0);           // related table type
        append32(def, 0xFFFFFFFF);  // related index: none
        append32(def, 0);           // related table page
        def.push_back(0);
        def.push_back(0);
        def.push_back(1);  // primary key
        append32(def, 0);
        appendName(def, index->name);
    }
    for (const LongValueMaps& m : longValueMaps) {
        append16(def, m.column);
        append32(def, m.owned);
        append32(def, m.free);
    }
    // Closes the list of long-value columns.
    append16(def, 0xFFFF);
    // Checked before the copy, which would otherwise run into the next page. The limit is 4088
    // bytes, and the free space stored below is what remains of it: a definition of 500 bytes
    // leaves 3588.
    if (def.size() > kPageSize - 8) throw StoreError("table definition does not fit on one page");
    put16(&def[2], static_cast<uint32_t>(kPageSize - 8 - def.size()));
    put32(&def[8], static_cast<uint32_t>(def.size()));
    std::memcpy(file.page(page), def.data(), def.size());
}

// A usage map row listing pages: inline when one 512-page window covers them, otherwise a
// reference map whose bitmap pages are allocated here.
std::vector<uint8_t> usageMap(PageFile& file, const std::vector<uint32_t>& pages) {
    // The pages must be ascending, as the first and last are taken for the lowest and highest.
    // Pages 13 to 519 give start 8 and a distance of 511, so they fit inline; pages 6 to 517 give
    // start 0 and a distance of 517, so they need a reference map.
    std::vector<uint8_t> row;
    if (pages.empty() || pages.back() - (pages.front() & ~7u) < kInlineMapBytes * 8) {
        const uint32_t start = pages.empty() ? 0 : pages.front() & ~7u;
        row.push_back(0);
        append32(row, start);
        row.resize(5 + kInlineMapBytes, 0);
        // With start 8, page 13 is bit 5 of the first bitmap byte.
        for (uint32_t p : pages) row[5 + (p - start) / 8] |= static_cast<uint8_t>(1u << ((p - start) % 8));
        return row;
    }
    // Zero stands for no bitmap page, which cannot clash with a real one because page 0 is the
    // header.
    std::array<uint32_t, kReferenceMapPages> bitmapPages{};
    for (uint32_t p : pages) {
        const uint32_t k = p / kPagesPerBitmapPage;
        if (k >= kReferenceMapPages) throw StoreError("the database is too large for a usage map");
        // A bitmap page is made only once a listed page falls in its range. The page address is
        // looked up again afterwards, since this may move the buffer.
        if (!bitmapPages[k]) bitmapPages[k] = file.allocate(kUsageBitmapPage);
        const uint32_t bit = p % kPagesPerBitmapPage;
        file.page(bitmapPages[k])[4 + bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
    }
    row.push_back(1);
    // All 17 pointers are written; readUsageMap skips the zero ones, but their position still
    // decides which range the others cover.
    for (uint32_t b : bitmapPages) append32(row, b);
    return row;
}

// The global map on page 1: set bits are free pages, which here are the pages past the end.
void writeGlobalMap(PageFile& file) {
    // Must run after all other pages are allocated, or pages added later would be marked free.
    std::vector<uint8_t> row;
    if (file.pageCount() <= kInlineMapBytes * 8) {
        row.push_back(0);
        append32(row, 0);
        row.resize(5 + kInlineMapBytes, 0);
        // A file of 20 pages gets bits 20 to 511 set; one of exactly 512 gets none.
        for (uint32_t p = file.pageCount(); p < kInlineMapBytes * 8; ++p) row[5 + p / 8] |= static_cast<uint8_t>(1u << (p % 8));
    } else {
        // The bitmap pages lengthen the file they describe, so the count grows until it covers
        // them too. With 32,736 pages one bitmap would have to cover 32,737, so two are used.
        uint32_t count = 1;
        while (file.pageCount() + count > count * kPagesPerBitmapPage) ++count;
        if (count > kReferenceMapPages) throw StoreError("the database is too large for a usage map");
        std::vector<uint32_t> bitmapPages;
        for (uint32_t k = 0; k < count; ++k) bitmapPages.push_back(file.allocate(kUsageBitmapPage));
        // Taken after the allocations, so the bitmap pages themselves count as in use.
        const uint32_t end = file.pageCount();
        for (uint32_t k = 0; k < count; ++k) {
            uint8_t* bits = file.page(bitmapPages[k]) + 4;
            for (uint32_t i = 0; i < kPagesPerBitmapPage; ++i)
                if (k * kPagesPerBitmapPage + i >= end) bits[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
        }
        row.push_back(1);
        for (size_t k = 0; k < kReferenceMapPages; ++k) append32(row, k < count ? bitmapPages[k] : 0);
    }
    RowPacker(file, kGlobalMapPage, 1).add(row);
}

// Fills in the fields in clear and then XORs the masked range with the keystream, the same
// operation JetFile::validate uses to read the key back.
void writeHeader(PageFile& file, double creationDate) {
    uint8_t* p = file.page(0);
    p[0] = kHeaderPage;
    p[1] = 0x01;
    // 16 bytes take in the closing zero, which validate compares as well.
    std::memcpy(p + 4, "Standard Jet DB", 16);
    p[0x14] = kJet4Version;
    static const uint8_t kObserved[24] = {0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
                                          0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
    std::memcpy(p + 0x18, kObserved, sizeof kObserved);
    put16(p + 0x3C, 1252);
    // A zero key marks the pages as stored in clear; validate refuses other keys.
    put32(p + kDatabaseKeyOffset, 0);
    // No password: the stored field is its mask, the whole days of the creation date.
    const uint32_t mask = static_cast<uint32_t>(static_cast<int32_t>(std::floor(creationDate)));
    // A creation date of 38000.75 gives 38000, repeated in ten 4-byte cells from 0x42 to 0x69.
    for (int i = 0; i < 10; ++i) put32(p + 0x42 + 4 * i, mask);
    put32(p + 0x6E, 0x0409);
    std::memcpy(p + kCreationDateOffset, &creationDate, 8);
    const auto& stream = headerKeystream();
    // Fields in the masked range have to be in place by now. The two written below are set
    // afterwards and stay in clear.
    for (size_t i = 0; i < kHeaderMaskLength; ++i) p[kHeaderMaskStart + i] ^= stream[i];
    put32(p + 0x98, 0x0654);
    std::memcpy(p + 0x9C, "4.0", 4);
}

std::vector<uint8_t> le32(uint32_t v) {
    std::vector<uint8_t> out;
    append32(out, v);
    return out;
}
std::vector<uint8_t> le16(uint32_t v) {
    std::vector<uint8_t> out;
    append16(out, v);
    return out;
}
std::vector<uint8_t> dateBytes(double date) {
    std::vector<uint8_t> out(8);
    std::memcpy(out.data(), &date, 8);
    return out;
}

// Fills the catalog's one data page and then its definition. The rows describe the container of
// tables, the catalog itself and the entry table.
void writeCatalog(PageFile& file, const std::u16string& tableName, double date) {
    const uint8_t fixed = kColumnFixedLength | 0x02, variable = 0x02;
    TableLayout layout = layoutColumns({
        {u"Id", ColumnType::Long, 4, fixed}, {u"ParentId", ColumnType::Long, 4, fixed},
        {u"Name", ColumnType::Text, 510, variable, 0x01}, {u"Type", ColumnType::Integer, 2, fixed},
        {u"DateCreate", ColumnType::DateTime, 8, fixed}, {u"DateUpdate", ColumnType::DateTime, 8, fixed},
        {u"Owner", ColumnType::Binary, 255, variable}, {u"Flags", ColumnType::Long, 4, fixed},
        {u"Database", ColumnType::Memo, 0, variable}, {u"Connect", ColumnType::Memo, 0, variable},
        {u"ForeignName", ColumnType::Text, 510, variable, 0x01}, {u"RmtInfoShort", ColumnType::Binary, 255, variable},
        {u"RmtInfoLong", ColumnType::Ole, 0, variable}, {u"Lv", ColumnType::Ole, 0, variable},
        {u"LvProp", ColumnType::Ole, 0, variable}, {u"LvModule", ColumnType::Ole, 0, variable},
        {u"LvExtra", ColumnType::Ole, 0, variable},
    });
    struct CatalogRow {
        // For the two tables the id is the page of their definition, which is how a reader gets
        // from a name to the table.
        uint32_t id, parent;
        std::u16string name;
        uint16_t type;
        uint32_t flags;
    };
    const uint32_t tablesContainer = 0x0F000001;
    const CatalogRow rows[] = {
        {tablesContainer, 0x0F000000, u"Tables", 3, 0},
        {kCatalogTdefPage, tablesContainer, u"MSysObjects", 1, 0x80000000u},
        {kEntryTdefPage, tablesContainer, tableName, 1, 0},
    };
    RowPacker packer(file, kCatalogDataPage, kCatalogTdefPage);
    for (const CatalogRow& r : rows) {
        // Columns not set here stay NULL. The indexes below follow the column list above: 2 is
        // Name, 7 is Flags.
        std::vector<FieldValue> values(layout.columns.size());
        values[0] = le32(r.id);
        values[1] = le32(r.parent);
        values[2] = encodeStoredText(r.name);
        values[3] = le16(r.type);
        values[4] = dateBytes(date);
        values[5] = dateBytes(date);
        values[7] = le32(r.flags);
        packer.add(buildRow(layout, values));
    }
    // The row count of 3 has to match the rows array.
    writeTableDefinition(file, kCatalogTdefPage, 'S', layout, 3, 0, mapPointer(kCatalogOwned), mapPointer(kCatalogFree),
                         std::nullopt, {});
}

// Long values go to 'LVAL' pages: one row when it fits, otherwise a chain of full pages each
// starting with a pointer to the next. Small single rows share a page.
class LongValueWriter {
public:
    explicit LongValueWriter(PageFile& file) : file_(file) {}

    // Returns the field to put in the row: 12 bytes of length, pointer and zero, followed by the
    // data itself when it is at most 64 bytes. Up to 4076 bytes go into one row elsewhere;
    // anything longer becomes a chain.
    std::vector<uint8_t> store(const std::vector<uint8_t>& data) {
        std::vector<uint8_t> field;
        const uint32_t length = static_cast<uint32_t>(data.size());
        if (data.size() <= kInlineLongValueMax) {
            // The top two bits of the length tell the form: 0x80000000 for inline, 0x40000000 for
            // a single row, neither for a chain. The length itself must stay below them, which
            // encodeBody checks.
            append32(field, 0x80000000u | length);
            append32(field, 0);
            append32(field, 0);
            appendBytes(field, data);
            return field;
        }
        if (data.size() <= kMaxLongValueRow) {
            append32(field, 0x40000000u | length);
            append32(field, addRow(data));
            append32(field, 0);
            return field;
        }
        // Rounds up: 10,000 bytes make three chunks of 4072, 4072 and 1856.
        const size_t chunks = (data.size() + kLongValueChunk - 1) / kLongValueChunk;
        // Nothing else allocates during the loop, so chunk i lands on page first + i and can point
        // to its successor before that page exists.
        const uint32_t first = file_.pageCount();
        for (size_t i = 0; i < chunks; ++i) {
            const size_t offset = i * kLongValueChunk, take = std::min(kLongValueChunk, data.size() - offset);
            // Each chunk is slot 0 of a new page, so the pointer is just the page shifted by 8;
            // zero ends the chain.
            std::vector<uint8_t> row = le32(i + 1 < chunks ? ((first + static_cast<uint32_t>(i) + 1) << 8) : 0);
            row.insert(row.end(), data.begin() + offset, data.begin() + offset + take);
            // The last chunk's page stays current, so later small values can use the room left on
            // it.
            current_.emplace(file_, file_.allocate(kDataPage), kLongValueOwner, 4);
            pages_.push_back(current_->page());
            current_->add(row);
        }
        // The length of the whole value, not of the first chunk.
        append32(field, length);
        append32(field, first << 8);
        append32(field, 0);
        return field;
    }

    // In order of allocation and so ascending, as usageMap needs.
    const std::vector<uint32_t>& pages() const { return pages_; }

private:
    // Looks only at the current page; room left on earlier pages is not used again.
    uint32_t addRow(const std::vector<uint8_t>& row) {
        if (!current_ || !current_->fits(row.size())) {
            current_.emplace(file_, file_.allocate(kDataPage), kLongValueOwner, 4);
            pages_.push_back(current_->page());
        }
        return current_->add(row);
    }

    PageFile& file_;
    std::optional<RowPacker> current_;
    std::vector<uint32_t> pages_;
};

// The entry must have a title; the caller checks.
std::vector<uint8_t> encodeTitle(const Entry& e) {
    const std::u16string& t = *e.title;
    // Counts code units, so a character outside the basic plane counts as two. 255 units are the
    // 510 bytes the column declares.
    if (t.size() > kTitleMaxUnits)
        throw StoreError(entryName(e) + ": the title has " + std::to_string(t.size()) + " UTF-16 code units; at most 255 fit");
    auto bytes = encodeJetText(t, true);
    if (!bytes) throw StoreError(entryName(e) + ": the title starts with U+FEFF and holds a character the format cannot store after it");
    return *bytes;
}

std::vector<uint8_t> encodeBody(const Entry& e) {
    const std::u16string& b = *e.body;
    // The limit is in code units of the text, not in encoded bytes.
    auto encoded = encodeJetText(b, b.size() <= kCompressibleMemoMax);
    if (!encoded) throw StoreError(entryName(e) + ": the body starts with U+FEFF and holds a character the format cannot store after it");
    std::vector<uint8_t> bytes = std::move(*encoded);
    // A longer length would run into the two bits that LongValueWriter uses for the storage form.
    if (bytes.size() > kLongValueLengthMax) throw StoreError(entryName(e) + ": the body is longer than a memo can hold");
    return bytes;
}

// Primary-key pages: leaves of sorted 9-byte entries, then node levels above them until one
// page is the root. Returns the root and every index page.
uint32_t writeIndex(PageFile& file, std::vector<std::pair<int32_t, uint32_t>> keys, std::vector<uint32_t>& pages) {
    // Entry numbers are unique by now, so the row pointer never decides the order.
    std::sort(keys.begin(), keys.end());
    // What the level above needs from a finished page: its number and its highest entry.
    struct Built {
        uint32_t page;
        std::vector<uint8_t> lastEntry;
    };
    auto encodeLeafEntry = [](int32_t key, uint32_t rowPointer) {
        // Flipping the sign bit makes the bytes, stored high first, sort like the signed numbers:
        // -1 becomes 7FFFFFFF, 0 becomes 80000000 and 1 becomes 80000001.
        const uint32_t k = static_cast<uint32_t>(key) ^ 0x80000000u;
        const uint32_t page = rowPointer >> 8;
        return std::vector<uint8_t>{0x7F, static_cast<uint8_t>(k >> 24), static_cast<uint8_t>(k >> 16),
                                    static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k), static_cast<uint8_t>(page >> 16),
                                    static_cast<uint8_t>(page >> 8), static_cast<uint8_t>(page),
                                    static_cast<uint8_t>(rowPointer & 0xFF)};
    };
    // Spreads sorted entries over new pages linked in both directions, and reports each page in
    // out. For node levels tails holds the child page of each entry; for leaves it is empty.
    auto writeLevel = [&](uint8_t type, const std::vector<std::vector<uint8_t>>& entries, size_t entrySize,
                          const std::vector<uint32_t>& tails, std::vector<Built>& out) {
        // 3616 bytes hold 401 leaf entries or 278 node entries.
        const size_t perPage = (kPageSize - kIndexEntriesStart) / entrySize;
        // An empty table still gets one empty leaf, which serves as the root.
        const size_t pageCount = std::max<size_t>(1, (entries.size() + perPage - 1) / perPage);
        // Pages of a level are allocated one after another, so the link to the next page can be
        // written before that page exists.
        const uint32_t first = file.pageCount();
        for (size_t i = 0; i < pageCount; ++i) {
            const uint32_t number = file.allocate(type);
            pages.push_back(number);
            uint8_t* p = file.page(number);
            put32(p + 4, kEntryTdefPage);
            put32(p + 12, i > 0 ? first + static_cast<uint32_t>(i) - 1 : 0);
            put32(p + 16, i + 1 < pageCount ? first + static_cast<uint32_t>(i) + 1 : 0);
            size_t at = kIndexEntriesStart;
            const size_t begin = i * perPage, end = std::min(entries.size(), begin + perPage);
            for (size_t e = begin; e < end; ++e) {
                std::memcpy(p + at, entries[e].data(), entries[e].size());
                at += entries[e].size();
                // The bit marks where the entry ends, counted from the start of the entries: the
                // first leaf entry sets bit 9, which is bit 1 of byte 28.
                const size_t bit = at - kIndexEntriesStart;
                p[kIndexBitmaskStart + bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
            }
            // A node page also names its last child here; a leaf stores zero.
            put32(p + 20, tails.empty() || end == begin ? 0 : tails[end - 1]);
            put16(p + 2, static_cast<uint32_t>(kPageSize - at));
            // Keeps only the first 9 bytes, so a node entry loses its child page and the level
            // above can add its own.
            out.push_back({number, end > begin ? std::vector<uint8_t>(entries[end - 1].begin(), entries[end - 1].begin() + kLeafEntrySize)
                                               : std::vector<uint8_t>{}});
        }
    };

    std::vector<std::vector<uint8_t>> entries;
    entries.reserve(keys.size());
    for (const auto& [key, pointer] : keys) entries.push_back(encodeLeafEntry(key, pointer));
    std::vector<Built> level;
    writeLevel(kIndexLeafPage, entries, kLeafEntrySize, {}, level);
    // Each round is shorter than the last until one page is left. 1000 entries make three leaves,
    // and a single node above them is the root.
    while (level.size() > 1) {
        // A node entry is its child's last entry followed by the child's page, big-endian.
        std::vector<std::vector<uint8_t>> nodeEntries;
        std::vector<uint32_t> children;
        for (const Built& child : level) {
            std::vector<uint8_t> e = child.lastEntry;
            for (int shift = 24; shift >= 0; shift -= 8) e.push_back(static_cast<uint8_t>(child.page >> shift));
            nodeEntries.push_back(std::move(e));
            children.push_back(child.page);
        }
        std::vector<Built> parents;
        writeLevel(kIndexNodePage, nodeEntries, kNodeEntrySize, children, parents);
        level = std::move(parents);
    }
    return level.front().page;
}

}  // namespace

// Rows keep the caller's order; only the index is sorted. An entry without a title or body gets
// NULL in that column, and a number used twice is refused before any page is built.
std::vector<uint8_t> buildEntryDatabase(const std::vector<Entry>& entries, const WriterOptions& options) {
    const EntryTableNames& names = options.names;
    {
        std::set<int32_t> seen;
        for (const Entry& e : entries)
            if (!seen.insert(e.number).second) throw StoreError(entryName(e) + ": the number is used twice");
    }

    // The six pages allocated next must come in the order of the fixed page plan: header, global
    // map, catalog definition, usage maps, catalog data, entry definition.
    PageFile file;
    for (uint8_t type : {kHeaderPage, kDataPage, kTableDefinitionPage, kDataPage, kDataPage, kTableDefinitionPage})
        file.allocate(type);

    const uint8_t fixed = kColumnFixedLength | 0x02;
    // The column order is relied on below: values are filled by position, the index is on column 0
    // and the long-value maps belong to column 2.
    TableLayout layout = layoutColumns({
        {names.number, ColumnType::Long, 4, static_cast<uint8_t>(fixed | kColumnAutoNumber)},
        {names.title, ColumnType::Text, 2 * kTitleMaxUnits, 0x02, 0x01},
        {names.body, ColumnType::Memo, 0, 0x02, 0x01},
    });

    // Long values first, so each row knows where its body lives.
    LongValueWriter longValues(file);
    // Runs parallel to the entries; one without a body keeps an empty slot, which becomes NULL.
    std::vector<FieldValue> bodies(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].body) bodies[i] = longValues.store(encodeBody(entries[i]));

    std::vector<uint32_t> dataPages;
    std::vector<std::pair<int32_t, uint32_t>> keys;
    keys.reserve(entries.size());
    std::optional<RowPacker> packer;
    // Starting from zero means that negative numbers never lower it.
    int32_t autoNumber = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        std::vector<FieldValue> values(3);
        values[0] = le32(static_cast<uint32_t>(e.number));
        if (e.title) values[1] = encodeTitle(e);
        values[2] = std::move(bodies[i]);
        std::vector<uint8_t> row = buildRow(layout, values);
        // A row always fits on a fresh page: 6 bytes of count and number, at most 510 of title and
        // 76 of body field, and 9 of trailer make 601.
        if (!packer || !packer->fits(row.size())) {
            packer.emplace(file, file.allocate(kDataPage), kEntryTdefPage);
            dataPages.push_back(packer->page());
        }
        keys.emplace_back(e.number, packer->add(row));
        autoNumber = std::max(autoNumber, e.number);
    }

    std::vector<uint32_t> indexPages;
    // Runs after the rows, because each index entry holds its row's pointer.
    const uint32_t root = writeIndex(file, std::move(keys), indexPages);

    RowPacker maps(file, kUsageMapPage, 0);
    // In the order of UsageMapRow. The free maps are empty, so no partly filled page is listed as
    // having room.
    const std::vector<std::vector<uint32_t>> mapPages = {{kCatalogDataPage}, {}, dataPages, {}, longValues.pages(), {}, indexPages};
    // May allocate bitmap pages when a list spans too many pages for an inline map.
    for (const auto& pages : mapPages) maps.add(usageMap(file, pages));

    writeCatalog(file, names.table, options.creationDate);
    writeTableDefinition(file, kEntryTdefPage, 'N', layout, static_cast<uint32_t>(entries.size()),
                         static_cast<uint32_t>(autoNumber), mapPointer(kEntryOwned), mapPointer(kEntryFree),
                         IndexSpec{0, mapPointer(kIndexOwned), root, static_cast<uint32_t>(entries.size()), u"PrimaryKey"},
                         {{2, mapPointer(kBodyOwned), mapPointer(kBodyFree)}});
    writeGlobalMap(file);
    writeHeader(file, options.creationDate);
    // Row pointers and index entries have 24 bits for a page number. Checked at the end, when the
    // global map's own pages are counted too.
    if (file.pageCount() > 0xFFFFFF) throw StoreError("the collection is too large for a Jet 4 file");
    return file.release();
}

void writeEntryDatabase(const std::string& path, const std::vector<Entry>& entries, const WriterOptions& options) {
    namespace fs = std::filesystem;
    // The whole database is built first, so an entry that is refused leaves nothing on disk.
    const std::vector<uint8_t> bytes = buildEntryDatabase(entries, options);
    const fs::path target(path);
    std::random_device random;
    // Placed in the target's own directory, so the rename does not have to cross file systems.
    const fs::path temporary = target.parent_path() / (target.filename().string() + ".tmp" + std::to_string(random()));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test, since buffered data may fail to be written only at this point; a
        // failed open or write shows in the same state.
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            throw StoreError("cannot write '" + temporary.string() + "'");
        }
    }
    std::error_code error;
    // Replaces an existing target, which stays untouched until the new file is completely written.
    fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        // Uses the form that does not throw, so a failed cleanup cannot hide the rename error
        // reported below.
        fs::remove(temporary, ignored);
        throw StoreError("cannot move the new database to '" + path + "': " + error.message());
    }
}

}  // namespace orvanta::store
