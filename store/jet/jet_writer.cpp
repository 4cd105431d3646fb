#include "store/jet/jet_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <map>
#include <random>

#include "store/jet/jet_header.h"
#include "store/jet/jet_text.h"
#include "store/jet/store_error.h"
#include "store/jet/table_def.h"

namespace orvanta::store {
namespace {

constexpr uint32_t kMagic = 1625;
constexpr uint32_t kIndexMagic = 1923;
constexpr uint16_t kMaxRowsPerPage = 255;
constexpr size_t kDataHeader = 14;
constexpr size_t kMaxLongValueRow = 4076;      // a long-value page holding one row, less 4 spare bytes
constexpr size_t kLongValueChunk = kMaxLongValueRow - 4;
constexpr size_t kInlineLongValueMax = 64;
constexpr size_t kCompressibleMemoMax = 1024;  // longer memo text is never compressed
constexpr uint32_t kLongValueLengthMax = 0x3FFFFFFF;
constexpr uint16_t kTitleMaxUnits = 255;
constexpr uint32_t kPagesPerBitmapPage = (kPageSize - 4) * 8;
constexpr size_t kInlineMapBytes = 64;          // 512 pages, the size Jet itself uses
constexpr size_t kReferenceMapPages = 17;       // a 69-byte row of page pointers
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
enum UsageMapRow : uint32_t {
    kCatalogOwned, kCatalogFree, kEntryOwned, kEntryFree, kBodyOwned, kBodyFree, kIndexOwned, kUsageMapRows
};
constexpr uint32_t mapPointer(UsageMapRow row) { return (kUsageMapPage << 8) | row; }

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

// The file being built, handed out in pages. The first kFixedPages are written last (they
// describe everything else), so they stay in memory; every other page goes out through the
// sink once it is finished, in page order, so a large file is never held whole in memory.
class PageFile {
public:
    static constexpr uint32_t kFixedPages = 6;
    using Sink = std::function<void(const uint8_t* bytes, size_t length)>;

    explicit PageFile(Sink sink) : sink_(std::move(sink)) {}

    uint32_t allocate(uint8_t type) {
        const uint32_t number = count_++;
        uint8_t* p;
        if (number < kFixedPages) {
            p = fixed_[number].data();
        } else {
            auto& slot = open_[number];
            // Finished pages are recycled: fresh memory for every page would cost a page fault each.
            if (free_.empty()) {
                slot = std::make_unique<Page>();
            } else {
                slot = std::move(free_.back());
                free_.pop_back();
            }
            p = slot->data();
        }
        std::memset(p, 0, kPageSize);
        p[0] = type;
        p[1] = 0x01;
        return number;
    }
    uint8_t* page(uint32_t number) { return number < kFixedPages ? fixed_[number].data() : open_.at(number)->data(); }
    uint32_t pageCount() const { return count_; }

    // The page will not change again.
    void finish(uint32_t number) {
        if (number < kFixedPages) return;
        auto it = open_.find(number);
        ready_.emplace(number, std::move(it->second));
        open_.erase(it);
        while (!ready_.empty() && ready_.begin()->first == written_) {
            pending_.insert(pending_.end(), ready_.begin()->second->begin(), ready_.begin()->second->end());
            free_.push_back(std::move(ready_.begin()->second));
            ready_.erase(ready_.begin());
            ++written_;
            if (pending_.size() >= kFlushBytes) flush();
        }
    }

    // Every page is finished: sends what is left, then the fixed pages, which belong at the start.
    void close() {
        if (!open_.empty() || !ready_.empty()) throw StoreError("writer error: a page was left unfinished");
        flush();
        for (const Page& p : fixed_) fixedBytes_.insert(fixedBytes_.end(), p.begin(), p.end());
    }
    const std::vector<uint8_t>& fixedBytes() const { return fixedBytes_; }

private:
    using Page = std::array<uint8_t, kPageSize>;
    static constexpr size_t kFlushBytes = 1 << 20;

    void flush() {
        if (!pending_.empty()) sink_(pending_.data(), pending_.size());
        pending_.clear();
    }

    Sink sink_;
    uint32_t count_ = 0;
    uint32_t written_ = kFixedPages;
    std::array<Page, kFixedPages> fixed_{};
    std::map<uint32_t, std::unique_ptr<Page>> open_, ready_;
    std::vector<std::unique_ptr<Page>> free_;
    std::vector<uint8_t> pending_, fixedBytes_;
};

// Rows packed from the end of a data page downwards, slots in order, free space kept exact.
class RowPacker {
public:
    RowPacker(PageFile& file, uint32_t page, uint32_t owner, size_t spare = 0)
        : file_(file), page_(page), bytes_(file.page(page)), spare_(spare) {
        put32(bytes_ + 4, owner);
        update();
    }
    ~RowPacker() { file_.finish(page_); }
    RowPacker(const RowPacker&) = delete;
    RowPacker& operator=(const RowPacker&) = delete;
    bool fits(size_t length) const {
        return count_ < kMaxRowsPerPage && kDataHeader + 2u * (count_ + 1u) + length + spare_ <= end_;
    }
    // Room for a row of this length at the bottom of the rows; the caller fills it before the
    // file grows again. Returns where the row starts.
    uint8_t* reserve(size_t length, uint32_t& pointer) {
        uint8_t* p = bytes_;
        end_ -= length;
        put16(p + kDataHeader + 2u * count_, static_cast<uint32_t>(end_));
        ++count_;
        update();
        pointer = (page_ << 8) | (count_ - 1u);
        return p + end_;
    }
    uint32_t add(const std::vector<uint8_t>& row) {
        uint32_t pointer;
        std::memcpy(reserve(row.size(), pointer), row.data(), row.size());
        return pointer;
    }
    uint32_t page() const { return page_; }

private:
    void update() {
        uint8_t* p = bytes_;
        put16(p + 2, static_cast<uint32_t>(end_ - (kDataHeader + 2u * count_)));
        put16(p + 12, count_);
    }

    PageFile& file_;
    uint32_t page_;
    uint8_t* bytes_;
    size_t spare_;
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
    std::vector<uint8_t> row;
    const size_t columnCount = layout.columns.size();
    append16(row, static_cast<uint32_t>(columnCount));
    row.resize(2 + layout.fixedSize, 0);
    std::vector<uint16_t> offsets(layout.variableCount, 0);
    std::vector<uint8_t> mask((columnCount + 7) / 8, 0);
    for (size_t i = 0; i < columnCount; ++i) {
        const ColumnSpec& c = layout.columns[i];
        if (values[i]) mask[c.number / 8] |= static_cast<uint8_t>(1u << (c.number % 8));
        if (c.flags & kColumnFixedLength) {
            if (values[i]) std::memcpy(row.data() + 2 + c.fixedOffset, values[i]->data(), values[i]->size());
        }
    }
    for (uint16_t k = 0; k < layout.variableCount; ++k) {
        for (size_t i = 0; i < columnCount; ++i) {
            const ColumnSpec& c = layout.columns[i];
            if ((c.flags & kColumnFixedLength) || c.varIndex != k) continue;
            offsets[k] = static_cast<uint16_t>(row.size());
            if (values[i]) appendBytes(row, *values[i]);
        }
    }
    if (layout.variableCount > 0) {
        append16(row, static_cast<uint32_t>(row.size()));  // end of data
        for (size_t k = layout.variableCount; k-- > 0;) append16(row, offsets[k]);
        append16(row, layout.variableCount);
    }
    appendBytes(row, mask);
    return row;
}

struct IndexSpec {
    uint16_t column;
    uint32_t usageMap;
    uint32_t rootPage;
    uint32_t rowCount;
    std::u16string name;
};

struct LongValueMaps {
    uint16_t column;
    uint32_t owned;
    uint32_t free;
};

void appendName(std::vector<uint8_t>& out, const std::u16string& name) {
    auto bytes = encodeJetText(name, false);
    if (!bytes) throw StoreError("the name '" + toUtf8(name) + "' cannot be stored");
    append16(out, static_cast<uint32_t>(bytes->size()));
    appendBytes(out, *bytes);
}

std::vector<uint8_t> encodeStoredText(const std::u16string& text) {
    auto bytes = encodeJetText(text, true);
    if (!bytes) throw StoreError("the name '" + toUtf8(text) + "' cannot be stored");
    return *bytes;
}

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
    if (index) {
        append32(def, 0);
        append32(def, index->rowCount);
        append32(def, 0);
    }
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
    for (const ColumnSpec& c : layout.columns) appendName(def, c.name);
    if (index) {
        append32(def, kIndexMagic);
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
    append16(def, 0xFFFF);
    if (def.size() > kPageSize - 8) throw StoreError("table definition does not fit on one page");
    put16(&def[2], static_cast<uint32_t>(kPageSize - 8 - def.size()));
    put32(&def[8], static_cast<uint32_t>(def.size()));
    std::memcpy(file.page(page), def.data(), def.size());
}

// A usage map row listing pages: inline when one 512-page window covers them, otherwise a
// reference map whose bitmap pages are allocated here.
std::vector<uint8_t> usageMap(PageFile& file, const std::vector<uint32_t>& pages) {
    std::vector<uint8_t> row;
    if (pages.empty() || pages.back() - (pages.front() & ~7u) < kInlineMapBytes * 8) {
        const uint32_t start = pages.empty() ? 0 : pages.front() & ~7u;
        row.push_back(0);
        append32(row, start);
        row.resize(5 + kInlineMapBytes, 0);
        for (uint32_t p : pages) row[5 + (p - start) / 8] |= static_cast<uint8_t>(1u << ((p - start) % 8));
        return row;
    }
    std::array<uint32_t, kReferenceMapPages> bitmapPages{};
    for (uint32_t p : pages) {
        const uint32_t k = p / kPagesPerBitmapPage;
        if (k >= kReferenceMapPages) throw StoreError("the database is too large for a usage map");
        if (!bitmapPages[k]) bitmapPages[k] = file.allocate(kUsageBitmapPage);
        const uint32_t bit = p % kPagesPerBitmapPage;
        file.page(bitmapPages[k])[4 + bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
    }
    row.push_back(1);
    for (uint32_t b : bitmapPages) {
        append32(row, b);
        if (b) file.finish(b);
    }
    return row;
}

// The global map on page 1: set bits are free pages, which here are the pages past the end.
void writeGlobalMap(PageFile& file) {
    std::vector<uint8_t> row;
    if (file.pageCount() <= kInlineMapBytes * 8) {
        row.push_back(0);
        append32(row, 0);
        row.resize(5 + kInlineMapBytes, 0);
        for (uint32_t p = file.pageCount(); p < kInlineMapBytes * 8; ++p) row[5 + p / 8] |= static_cast<uint8_t>(1u << (p % 8));
    } else {
        uint32_t count = 1;
        while (file.pageCount() + count > count * kPagesPerBitmapPage) ++count;
        if (count > kReferenceMapPages) throw StoreError("the database is too large for a usage map");
        std::vector<uint32_t> bitmapPages;
        for (uint32_t k = 0; k < count; ++k) bitmapPages.push_back(file.allocate(kUsageBitmapPage));
        const uint32_t end = file.pageCount();
        for (uint32_t k = 0; k < count; ++k) {
            uint8_t* bits = file.page(bitmapPages[k]) + 4;
            for (uint32_t i = 0; i < kPagesPerBitmapPage; ++i)
                if (k * kPagesPerBitmapPage + i >= end) bits[i / 8] |= static_cast<uint8_t>(1u << (i % 8));
        }
        row.push_back(1);
        for (size_t k = 0; k < kReferenceMapPages; ++k) append32(row, k < count ? bitmapPages[k] : 0);
        for (uint32_t b : bitmapPages) file.finish(b);
    }
    RowPacker(file, kGlobalMapPage, 1).add(row);
}

void writeHeader(PageFile& file, double creationDate) {
    uint8_t* p = file.page(0);
    p[0] = kHeaderPage;
    p[1] = 0x01;
    std::memcpy(p + 4, "Standard Jet DB", 16);
    p[0x14] = kJet4Version;
    static const uint8_t kObserved[24] = {0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
                                          0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
    std::memcpy(p + 0x18, kObserved, sizeof kObserved);
    put16(p + 0x3C, 1252);
    put32(p + kDatabaseKeyOffset, 0);
    // No password: the stored field is its mask, the whole days of the creation date.
    const uint32_t mask = static_cast<uint32_t>(static_cast<int32_t>(std::floor(creationDate)));
    for (int i = 0; i < 10; ++i) put32(p + 0x42 + 4 * i, mask);
    put32(p + 0x6E, 0x0409);
    std::memcpy(p + kCreationDateOffset, &creationDate, 8);
    const auto& stream = headerKeystream();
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
    writeTableDefinition(file, kCatalogTdefPage, 'S', layout, 3, 0, mapPointer(kCatalogOwned), mapPointer(kCatalogFree),
                         std::nullopt, {});
}

// Long values go to 'LVAL' pages: one row when it fits, otherwise a chain of full pages each
// starting with a pointer to the next. Small single rows share a page.
class LongValueWriter {
public:
    static constexpr size_t kHeaderSize = 12;

    explicit LongValueWriter(PageFile& file) : file_(file) {}

    // Stores data and fills the 12-byte field header; an inline value's bytes follow the header
    // in the row, so the caller copies them there.
    bool store(const std::vector<uint8_t>& data, uint8_t* header) {
        const uint32_t length = static_cast<uint32_t>(data.size());
        if (data.size() <= kInlineLongValueMax) {
            put32(header, 0x80000000u | length);
            put32(header + 4, 0);
            put32(header + 8, 0);
            return true;
        }
        if (data.size() <= kMaxLongValueRow) {
            if (!current_ || !current_->fits(data.size())) startPage();
            uint32_t pointer;
            std::memcpy(current_->reserve(data.size(), pointer), data.data(), data.size());
            put32(header, 0x40000000u | length);
            put32(header + 4, pointer);
            put32(header + 8, 0);
            return false;
        }
        const size_t chunks = (data.size() + kLongValueChunk - 1) / kLongValueChunk;
        const uint32_t first = file_.pageCount();
        for (size_t i = 0; i < chunks; ++i) {
            const size_t offset = i * kLongValueChunk, take = std::min(kLongValueChunk, data.size() - offset);
            startPage();
            uint32_t pointer;
            uint8_t* row = current_->reserve(4 + take, pointer);
            put32(row, i + 1 < chunks ? ((first + static_cast<uint32_t>(i) + 1) << 8) : 0);
            std::memcpy(row + 4, data.data() + offset, take);
        }
        put32(header, length);
        put32(header + 4, first << 8);
        put32(header + 8, 0);
        return false;
    }

    const std::vector<uint32_t>& pages() const { return pages_; }
    void finish() { current_.reset(); }

private:
    void startPage() {
        current_.reset();
        current_.emplace(file_, file_.allocate(kDataPage), kLongValueOwner, 4);
        pages_.push_back(current_->page());
    }

    PageFile& file_;
    std::optional<RowPacker> current_;
    std::vector<uint32_t> pages_;
};

void encodeTitle(const Entry& e, std::vector<uint8_t>& out) {
    const std::u16string& t = *e.title;
    if (t.size() > kTitleMaxUnits)
        throw StoreError(entryName(e) + ": the title has " + std::to_string(t.size()) + " UTF-16 code units; at most 255 fit");
    if (!encodeJetTextInto(t, true, out))
        throw StoreError(entryName(e) + ": the title starts with U+FEFF and holds a character the format cannot store after it");
}

void encodeBody(const Entry& e, std::vector<uint8_t>& out) {
    const std::u16string& b = *e.body;
    if (!encodeJetTextInto(b, b.size() <= kCompressibleMemoMax, out))
        throw StoreError(entryName(e) + ": the body starts with U+FEFF and holds a character the format cannot store after it");
    if (out.size() > kLongValueLengthMax) throw StoreError(entryName(e) + ": the body is longer than a memo can hold");
}

// One row of the entry table, written in place: [3][number][title][memo field][end of data]
// [memo offset][title offset][2][null mask].
constexpr size_t kEntryRowOverhead = 2 + 4 + 2 + 2 + 2 + 2 + 1;

void writeEntryRow(uint8_t* row, int32_t number, const std::vector<uint8_t>* title,
                   const uint8_t* memoField, size_t memoFieldLength) {
    put16(row, 3);
    put32(row + 2, static_cast<uint32_t>(number));
    size_t at = 6;
    const size_t titleStart = at;
    if (title && !title->empty()) {
        std::memcpy(row + at, title->data(), title->size());
        at += title->size();
    }
    const size_t memoStart = at;
    if (memoField) {
        std::memcpy(row + at, memoField, memoFieldLength);
        at += memoFieldLength;
    }
    put16(row + at, static_cast<uint32_t>(at));  // end of data
    put16(row + at + 2, static_cast<uint32_t>(memoStart));
    put16(row + at + 4, static_cast<uint32_t>(titleStart));
    put16(row + at + 6, 2);
    row[at + 8] = static_cast<uint8_t>(0x01 | (title ? 0x02 : 0) | (memoField ? 0x04 : 0));
}

// Primary-key pages: leaves of sorted 9-byte entries, then node levels above them until one
// page is the root. Returns the root; every index page goes into pages.
uint32_t writeIndex(PageFile& file, std::vector<std::pair<int32_t, uint32_t>>& keys, std::vector<uint32_t>& pages) {
    std::sort(keys.begin(), keys.end());
    using LeafEntry = std::array<uint8_t, kLeafEntrySize>;
    auto leafEntry = [](int32_t key, uint32_t rowPointer) {
        const uint32_t k = static_cast<uint32_t>(key) ^ 0x80000000u;  // sorts signed keys as bytes
        const uint32_t page = rowPointer >> 8;
        return LeafEntry{0x7F, static_cast<uint8_t>(k >> 24), static_cast<uint8_t>(k >> 16), static_cast<uint8_t>(k >> 8),
                         static_cast<uint8_t>(k), static_cast<uint8_t>(page >> 16), static_cast<uint8_t>(page >> 8),
                         static_cast<uint8_t>(page), static_cast<uint8_t>(rowPointer & 0xFF)};
    };
    struct Child {
        uint32_t page;
        LeafEntry last;
    };
    // One level of pages, left to right, linked as siblings. entryAt(i) writes entry i at p.
    auto writeLevel = [&](uint8_t type, size_t count, size_t entrySize, auto entryAt, auto lastOf, auto tailOf) {
        const size_t perPage = (kPageSize - kIndexEntriesStart) / entrySize;
        const size_t pageCount = std::max<size_t>(1, (count + perPage - 1) / perPage);
        const uint32_t first = file.pageCount();
        std::vector<Child> level;
        for (size_t i = 0; i < pageCount; ++i) {
            const uint32_t number = file.allocate(type);
            pages.push_back(number);
            uint8_t* p = file.page(number);
            put32(p + 4, kEntryTdefPage);
            put32(p + 12, i > 0 ? first + static_cast<uint32_t>(i) - 1 : 0);
            put32(p + 16, i + 1 < pageCount ? first + static_cast<uint32_t>(i) + 1 : 0);
            const size_t begin = i * perPage, end = std::min(count, begin + perPage);
            size_t at = kIndexEntriesStart;
            for (size_t e = begin; e < end; ++e) {
                entryAt(e, p + at);
                at += entrySize;
                const size_t bit = at - kIndexEntriesStart;  // an entry ends here
                p[kIndexBitmaskStart + bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
            }
            put32(p + 20, end > begin ? tailOf(end - 1) : 0);
            put16(p + 2, static_cast<uint32_t>(kPageSize - at));
            level.push_back({number, end > begin ? lastOf(end - 1) : LeafEntry{}});
            file.finish(number);
        }
        return level;
    };

    std::vector<Child> level = writeLevel(
        kIndexLeafPage, keys.size(), kLeafEntrySize,
        [&](size_t e, uint8_t* at) {
            const LeafEntry entry = leafEntry(keys[e].first, keys[e].second);
            std::memcpy(at, entry.data(), entry.size());
        },
        [&](size_t e) { return leafEntry(keys[e].first, keys[e].second); }, [](size_t) { return 0u; });
    while (level.size() > 1) {
        // A node entry is its child's last entry followed by the child's page, big-endian.
        const std::vector<Child> children = std::move(level);
        level = writeLevel(
            kIndexNodePage, children.size(), kNodeEntrySize,
            [&](size_t e, uint8_t* at) {
                std::memcpy(at, children[e].last.data(), kLeafEntrySize);
                for (int b = 0; b < 4; ++b) at[kLeafEntrySize + b] = static_cast<uint8_t>(children[e].page >> (24 - 8 * b));
            },
            [&](size_t e) { return children[e].last; }, [&](size_t e) { return children[e].page; });
    }
    return level.front().page;
}

// Page plan: 0 header, 1 global map, 2 catalog definition, 3 usage maps, 4 catalog rows,
// 5 entry table definition; then long-value and data pages as the entries come, the index,
// and any bitmap pages the usage maps need.
void buildInto(const std::vector<Entry>& entries, const WriterOptions& options, PageFile& file) {
    const EntryTableNames& names = options.names;
    for (uint8_t type : {kHeaderPage, kDataPage, kTableDefinitionPage, kDataPage, kDataPage, kTableDefinitionPage})
        file.allocate(type);

    const uint8_t fixed = kColumnFixedLength | 0x02;
    TableLayout layout = layoutColumns({
        {names.number, ColumnType::Long, 4, static_cast<uint8_t>(fixed | kColumnAutoNumber)},
        {names.title, ColumnType::Text, 2 * kTitleMaxUnits, 0x02, 0x01},
        {names.body, ColumnType::Memo, 0, 0x02, 0x01},
    });

    // Rows go into data pages as they come; long values into their own pages beside them.
    LongValueWriter longValues(file);
    std::vector<uint32_t> dataPages;
    std::vector<std::pair<int32_t, uint32_t>> keys;
    keys.reserve(entries.size());
    std::optional<RowPacker> packer;
    int32_t autoNumber = 0;
    std::vector<uint8_t> title, body;
    uint8_t memoHeader[LongValueWriter::kHeaderSize];
    std::vector<uint8_t> memoField;
    for (const Entry& e : entries) {
        if (e.title) encodeTitle(e, title);
        size_t memoLength = 0;
        const uint8_t* memo = nullptr;
        if (e.body) {
            encodeBody(e, body);
            const bool inlined = longValues.store(body, memoHeader);
            memoField.assign(memoHeader, memoHeader + sizeof memoHeader);
            if (inlined) memoField.insert(memoField.end(), body.begin(), body.end());
            memo = memoField.data();
            memoLength = memoField.size();
        }
        const size_t length = kEntryRowOverhead + (e.title ? title.size() : 0) + memoLength;
        if (!packer || !packer->fits(length)) {
            packer.emplace(file, file.allocate(kDataPage), kEntryTdefPage);
            dataPages.push_back(packer->page());
        }
        uint32_t pointer;
        writeEntryRow(packer->reserve(length, pointer), e.number, e.title ? &title : nullptr, memo, memoLength);
        keys.emplace_back(e.number, pointer);
        autoNumber = std::max(autoNumber, e.number);
    }
    packer.reset();
    longValues.finish();

    std::vector<uint32_t> indexPages;
    const uint32_t root = writeIndex(file, keys, indexPages);
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].first == keys[i - 1].first)
            throw StoreError("entry " + std::to_string(keys[i].first) + ": the number is used twice");

    RowPacker maps(file, kUsageMapPage, 0);
    const std::vector<std::vector<uint32_t>> mapPages = {{kCatalogDataPage}, {}, dataPages, {}, longValues.pages(), {}, indexPages};
    for (const auto& pages : mapPages) maps.add(usageMap(file, pages));

    writeCatalog(file, names.table, options.creationDate);
    writeTableDefinition(file, kEntryTdefPage, 'N', layout, static_cast<uint32_t>(entries.size()),
                         static_cast<uint32_t>(autoNumber), mapPointer(kEntryOwned), mapPointer(kEntryFree),
                         IndexSpec{0, mapPointer(kIndexOwned), root, static_cast<uint32_t>(entries.size()), u"PrimaryKey"},
                         {{2, mapPointer(kBodyOwned), mapPointer(kBodyFree)}});
    writeGlobalMap(file);
    writeHeader(file, options.creationDate);
    if (file.pageCount() > 0xFFFFFF) throw StoreError("the collection is too large for a Jet 4 file");
    file.close();
}

}  // namespace

std::vector<uint8_t> buildEntryDatabase(const std::vector<Entry>& entries, const WriterOptions& options) {
    std::vector<uint8_t> bytes(PageFile::kFixedPages * kPageSize);
    PageFile file([&](const uint8_t* data, size_t length) { bytes.insert(bytes.end(), data, data + length); });
    buildInto(entries, options, file);
    std::copy(file.fixedBytes().begin(), file.fixedBytes().end(), bytes.begin());
    return bytes;
}

void writeEntryDatabase(const std::string& path, const std::vector<Entry>& entries, const WriterOptions& options) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::random_device random;
    const fs::path temporary = target.parent_path() / (target.filename().string() + ".tmp" + std::to_string(random()));
    try {
        // Pages stream out as they are finished; the fixed pages at the start come last.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) throw StoreError("cannot create '" + temporary.string() + "'");
        out.seekp(static_cast<std::streamoff>(PageFile::kFixedPages) * kPageSize);
        PageFile file([&](const uint8_t* data, size_t length) {
            if (!out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length)))
                throw StoreError("cannot write '" + temporary.string() + "'");
        });
        buildInto(entries, options, file);
        out.seekp(0);
        out.write(reinterpret_cast<const char*>(file.fixedBytes().data()), static_cast<std::streamsize>(file.fixedBytes().size()));
        out.close();
        if (!out) throw StoreError("cannot write '" + temporary.string() + "'");
    } catch (...) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw;
    }
    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        throw StoreError("cannot move the new database to '" + path + "': " + error.message());
    }
}

}  // namespace orvanta::store
