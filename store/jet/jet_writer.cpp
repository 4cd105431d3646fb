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

#include "store/jet/byte_writer.h"
#include "store/jet/jet_header.h"
#include "store/jet/jet_text.h"
#include "store/jet/layout.h"
#include "store/jet/row_encoder.h"
#include "store/jet/store_error.h"
#include "store/jet/table_def.h"

namespace orvanta::store {
namespace {

constexpr size_t kMaxLongValueRow = 4076;      // a long-value page holding one row, less 4 spare bytes
constexpr size_t kLongValueChunk = kMaxLongValueRow - longvalue::kChainData;
constexpr size_t kInlineLongValueMax = 64;
constexpr size_t kCompressibleMemoMax = 1024;  // longer memo text is never compressed
constexpr uint32_t kLongValueLengthMax = 0x3FFFFFFF;
constexpr uint16_t kTitleMaxUnits = 255;
constexpr size_t kInlineMapBytes = 64;          // 512 pages, the size Jet itself uses
constexpr size_t kReferenceMapPages = 17;       // a 69-byte row of page pointers

// Fixed page plan; everything after page 5 is allocated as it is written.
constexpr uint32_t kGlobalMapPage = 1;
constexpr uint32_t kCatalogTdefPage = 2;
constexpr uint32_t kUsageMapPage = 3;
constexpr uint32_t kCatalogDataPage = 4;
constexpr uint32_t kEntryTdefPage = 5;
enum UsageMapRow : uint32_t {
    kCatalogOwned, kCatalogFree, kEntryOwned, kEntryFree, kBodyOwned, kBodyFree, kIndexOwned, kUsageMapRows
};
constexpr uint32_t mapPointer(UsageMapRow row) { return rowPointer(kUsageMapPage, row); }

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
        p[page::kType] = type;
        p[page::kType + 1] = 0x01;
        return number;
    }
    ByteWriter page(uint32_t number) {
        uint8_t* p = number < kFixedPages ? fixed_[number].data() : open_.at(number)->data();
        return ByteWriter(p, kPageSize, number);
    }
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
        : file_(file), page_(file.page(page)), spare_(spare) {
        page_.u32(page::kOwner, owner);
        update();
    }
    ~RowPacker() { file_.finish(page_.page()); }
    RowPacker(const RowPacker&) = delete;
    RowPacker& operator=(const RowPacker&) = delete;
    bool fits(size_t length) const {
        return count_ < datapage::kMaxRows && datapage::kHeaderSize + 2u * (count_ + 1u) + length + spare_ <= end_;
    }
    // The space for a row of this length at the bottom of the rows, for the caller to fill before
    // the file grows again.
    ByteWriter reserve(size_t length, uint32_t& pointer) {
        if (!fits(length)) page_.fail("writer error: a row of " + std::to_string(length) + " bytes does not fit");
        end_ -= length;
        page_.u16(datapage::kHeaderSize + 2u * count_, static_cast<uint16_t>(end_));
        ++count_;
        update();
        pointer = rowPointer(page_.page(), count_ - 1u);
        return page_.slice(end_, length);
    }
    uint32_t add(const std::vector<uint8_t>& row) {
        uint32_t pointer;
        reserve(row.size(), pointer).bytes(0, row);
        return pointer;
    }
    uint32_t page() const { return page_.page(); }

private:
    void update() {
        page_.u16(page::kFreeSpace, static_cast<uint16_t>(end_ - (datapage::kHeaderSize + 2u * count_)));
        page_.u16(datapage::kRowCount, count_);
    }

    PageFile& file_;
    ByteWriter page_;
    size_t spare_;
    size_t end_ = kPageSize;
    uint16_t count_ = 0;
};

// A row of any table, in a buffer of its own.
std::vector<uint8_t> buildRow(const TableLayout& layout, const std::vector<FieldBytes>& fields) {
    std::vector<uint8_t> row(encodedRowSize(layout, fields));
    encodeRow(layout, fields, ByteWriter(row));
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
    append16(out, static_cast<uint16_t>(bytes->size()));
    appendBytes(out, *bytes);
}

std::vector<uint8_t> encodeStoredText(const std::u16string& text) {
    auto bytes = encodeJetText(text, true);
    if (!bytes) throw StoreError("the name '" + toUtf8(text) + "' cannot be stored");
    return *bytes;
}

// Everything a table definition says, for the one call that writes it.
struct TableDescription {
    uint32_t page;
    char type;  // 'N' user table, 'S' system table
    const TableLayout& layout;
    uint32_t rowCount = 0;
    uint32_t autoNumber = 0;
    uint32_t ownedMap = 0;
    uint32_t freeMap = 0;
    std::optional<IndexSpec> index;
    std::vector<LongValueMaps> longValueMaps;
};

void writeTableDefinition(PageFile& file, const TableDescription& table) {
    const TableLayout& layout = table.layout;
    const auto columnCount = static_cast<uint16_t>(layout.columns.size());
    const std::optional<IndexSpec>& index = table.index;
    std::vector<uint8_t> def(tdef::kHeaderSize, 0);
    {
        const ByteWriter header(def, table.page);
        header.u8(page::kType, kTableDefinitionPage);
        header.u8(page::kType + 1, 0x01);
        header.u32(tdef::kMagic, tdef::kMagicValue);
        header.u32(tdef::kRowCount, table.rowCount);
        header.u32(tdef::kAutoNumber, table.autoNumber);
        header.u8(tdef::kAutoNumberFlag, 0x01);
        header.u8(tdef::kTableType, static_cast<uint8_t>(table.type));
        header.u16(tdef::kMaxColumns, columnCount);
        header.u16(tdef::kVariableColumns, layout.variableCount);
        header.u16(tdef::kColumnCount, columnCount);
        header.u32(tdef::kIndexCount, index ? 1 : 0);
        header.u32(tdef::kRealIndexCount, index ? 1 : 0);
        header.u32(tdef::kOwnedPagesMap, table.ownedMap);
        header.u32(tdef::kFreePagesMap, table.freeMap);
    }
    if (index) {
        append32(def, 0);
        append32(def, index->rowCount);
        append32(def, 0);
    }
    for (const ColumnSpec& c : layout.columns) {
        std::vector<uint8_t> descriptor(column::kSize, 0);
        const ByteWriter d(descriptor, table.page);
        d.u8(column::kType, static_cast<uint8_t>(c.type));
        d.u32(column::kMagic, tdef::kMagicValue);
        d.u16(column::kNumber, c.number);
        d.u16(column::kVarIndex, c.varIndex);
        d.u16(column::kLiveIndex, c.number);  // all columns are live
        const bool text = c.type == ColumnType::Text || c.type == ColumnType::Memo;
        d.u32(column::kSortOrder, text ? 0x0409 : 0);  // General sort order for text
        d.u8(column::kFlags, c.flags);
        d.u8(column::kExtendedFlags, c.extFlags);
        d.u16(column::kFixedOffset, c.fixedOffset);
        d.u16(column::kLength, c.length);
        appendBytes(def, descriptor);
    }
    for (const ColumnSpec& c : layout.columns) appendName(def, c.name);
    if (index) {
        append32(def, tdef::kIndexMagicValue);
        for (int slot = 0; slot < 10; ++slot) {
            append16(def, slot == 0 ? index->column : 0xFFFF);
            def.push_back(slot == 0 ? 1 : 0);  // ascending
        }
        append32(def, index->usageMap);
        append32(def, index->rootPage);
        append32(def, 0);
        def.push_back(0x89);  // unique, required, as Access marks a primary key
        def.insert(def.end(), 5, 0);

        append32(def, tdef::kMagicValue);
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
    for (const LongValueMaps& m : table.longValueMaps) {
        append16(def, m.column);
        append32(def, m.owned);
        append32(def, m.free);
    }
    append16(def, 0xFFFF);
    const ByteWriter page = file.page(table.page);
    if (def.size() > kPageSize - tdef::kContinuationHeaderSize) page.fail("writer error: table definition does not fit on one page");
    page.bytes(0, def);
    page.u16(page::kFreeSpace, static_cast<uint16_t>(kPageSize - tdef::kContinuationHeaderSize - def.size()));
    page.u32(tdef::kLength, static_cast<uint32_t>(def.size()));
}

// An inline usage map row: a start page and a bitmap of kInlineMapBytes.
std::vector<uint8_t> inlineMap(uint32_t start) {
    std::vector<uint8_t> row(usagemap::kInlineBitmap + kInlineMapBytes, 0);
    const ByteWriter map(row);
    map.u8(usagemap::kType, usagemap::kInline);
    map.u32(usagemap::kInlineStartPage, start);
    return row;
}

// A usage map row listing pages: inline when one 512-page window covers them, otherwise a
// reference map whose bitmap pages are allocated here.
std::vector<uint8_t> usageMap(PageFile& file, const std::vector<uint32_t>& pages) {
    if (pages.empty() || pages.back() - (pages.front() & ~7u) < kInlineMapBytes * 8) {
        const uint32_t start = pages.empty() ? 0 : pages.front() & ~7u;
        std::vector<uint8_t> row = inlineMap(start);
        const ByteWriter map(row);
        for (uint32_t p : pages) map.setBit(usagemap::kInlineBitmap, p - start);
        return row;
    }
    std::array<uint32_t, kReferenceMapPages> bitmapPages{};
    for (uint32_t p : pages) {
        const uint32_t k = p / usagemap::kPagesPerBitmapPage;
        if (k >= kReferenceMapPages) throw StoreError("the database is too large for a usage map");
        if (!bitmapPages[k]) bitmapPages[k] = file.allocate(kUsageBitmapPage);
        file.page(bitmapPages[k]).setBit(usagemap::kBitmapPageHeader, p % usagemap::kPagesPerBitmapPage);
    }
    std::vector<uint8_t> row{usagemap::kReference};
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
        row = inlineMap(0);
        const ByteWriter map(row);
        for (uint32_t p = file.pageCount(); p < kInlineMapBytes * 8; ++p) map.setBit(usagemap::kInlineBitmap, p);
    } else {
        uint32_t count = 1;
        while (file.pageCount() + count > count * usagemap::kPagesPerBitmapPage) ++count;
        if (count > kReferenceMapPages) throw StoreError("the database is too large for a usage map");
        std::vector<uint32_t> bitmapPages;
        for (uint32_t k = 0; k < count; ++k) bitmapPages.push_back(file.allocate(kUsageBitmapPage));
        const uint32_t end = file.pageCount();
        for (uint32_t k = 0; k < count; ++k) {
            const ByteWriter bitmap = file.page(bitmapPages[k]);
            for (uint32_t i = 0; i < usagemap::kPagesPerBitmapPage; ++i)
                if (k * usagemap::kPagesPerBitmapPage + i >= end) bitmap.setBit(usagemap::kBitmapPageHeader, i);
        }
        row.push_back(usagemap::kReference);
        for (size_t k = 0; k < kReferenceMapPages; ++k) append32(row, k < count ? bitmapPages[k] : 0);
        for (uint32_t b : bitmapPages) file.finish(b);
    }
    RowPacker(file, kGlobalMapPage, 1).add(row);
}

void writeHeader(PageFile& file, double creationDate) {
    const ByteWriter p = file.page(0);
    p.u8(page::kType, kHeaderPage);
    p.u8(page::kType + 1, 0x01);
    p.bytes(header::kSignature, "Standard Jet DB", header::kSignatureLength);
    p.u8(header::kVersion, header::kJet4Version);
    static const uint8_t kObserved[24] = {0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
                                          0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};
    p.bytes(header::kMaskStart, kObserved, sizeof kObserved);
    p.u16(header::kCodePage, 1252);
    p.u32(header::kDatabaseKey, 0);
    // No password: the stored field is its mask, the whole days of the creation date.
    const uint32_t mask = static_cast<uint32_t>(static_cast<int32_t>(std::floor(creationDate)));
    for (int i = 0; i < 10; ++i) p.u32(header::kPasswordMask + 4 * i, mask);
    p.u32(header::kSortOrder, 0x0409);
    p.bytes(header::kCreationDate, &creationDate, 8);
    const auto& stream = headerKeystream();
    const ByteWriter masked = p.slice(header::kMaskStart, header::kMaskLength);
    for (size_t i = 0; i < header::kMaskLength; ++i) masked.u8(i, masked.data()[i] ^ stream[i]);
    p.u32(header::kEngineMark, 0x0654);
    p.bytes(header::kEngineVersion, "4.0", 4);
}

std::vector<uint8_t> le32(uint32_t v) {
    std::vector<uint8_t> out;
    append32(out, v);
    return out;
}
std::vector<uint8_t> le16(uint16_t v) {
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
    const std::vector<uint8_t> dates = dateBytes(date);
    for (const CatalogRow& r : rows) {
        const std::vector<uint8_t> id = le32(r.id), parent = le32(r.parent), name = encodeStoredText(r.name),
                                   type = le16(r.type), flags = le32(r.flags);
        std::vector<FieldBytes> fields(layout.columns.size());
        fields[0] = FieldBytes::of(id);
        fields[1] = FieldBytes::of(parent);
        fields[2] = FieldBytes::of(name);
        fields[3] = FieldBytes::of(type);
        fields[4] = FieldBytes::of(dates);
        fields[5] = FieldBytes::of(dates);
        fields[7] = FieldBytes::of(flags);
        packer.add(buildRow(layout, fields));
    }
    writeTableDefinition(file, {.page = kCatalogTdefPage,
                                .type = 'S',
                                .layout = layout,
                                .rowCount = 3,
                                .ownedMap = mapPointer(kCatalogOwned),
                                .freeMap = mapPointer(kCatalogFree),
                                .index = std::nullopt,
                                .longValueMaps = {}});
}

// Long values go to 'LVAL' pages: one row when it fits, otherwise a chain of full pages each
// starting with a pointer to the next. Small single rows share a page.
class LongValueWriter {
public:
    explicit LongValueWriter(PageFile& file) : file_(file) {}

    // Stores data and fills the field header; an inline value's bytes follow the header in the
    // row, so the caller copies them there.
    bool store(const std::vector<uint8_t>& data, const ByteWriter& header) {
        const uint32_t length = static_cast<uint32_t>(data.size());
        header.u32(longvalue::kUnused, 0);
        if (data.size() <= kInlineLongValueMax) {
            header.u32(longvalue::kLengthWord, longvalue::kInline | length);
            header.u32(longvalue::kPointer, 0);
            return true;
        }
        if (data.size() <= kMaxLongValueRow) {
            if (!current_ || !current_->fits(data.size())) startPage();
            uint32_t pointer;
            current_->reserve(data.size(), pointer).bytes(0, data);
            header.u32(longvalue::kLengthWord, longvalue::kSingleRow | length);
            header.u32(longvalue::kPointer, pointer);
            return false;
        }
        const size_t chunks = (data.size() + kLongValueChunk - 1) / kLongValueChunk;
        const uint32_t first = file_.pageCount();
        for (size_t i = 0; i < chunks; ++i) {
            const size_t offset = i * kLongValueChunk, take = std::min(kLongValueChunk, data.size() - offset);
            startPage();
            uint32_t pointer;
            const ByteWriter row = current_->reserve(longvalue::kChainData + take, pointer);
            row.u32(longvalue::kChainNext, i + 1 < chunks ? rowPointer(first + static_cast<uint32_t>(i) + 1, 0) : 0);
            row.bytes(longvalue::kChainData, data.data() + offset, take);
        }
        header.u32(longvalue::kLengthWord, longvalue::kChain | length);
        header.u32(longvalue::kPointer, rowPointer(first, 0));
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

// Primary-key pages: leaves of sorted 9-byte entries, then node levels above them until one
// page is the root. Returns the root; every index page goes into pages.
uint32_t writeIndex(PageFile& file, std::vector<std::pair<int32_t, uint32_t>>& keys, std::vector<uint32_t>& pages) {
    std::sort(keys.begin(), keys.end());
    using LeafEntry = std::array<uint8_t, index::kLeafEntrySize>;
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
    // One level of pages, left to right, linked as siblings. entryAt(i, out) writes entry i.
    auto writeLevel = [&](uint8_t type, size_t count, size_t entrySize, auto entryAt, auto lastOf, auto tailOf) {
        const size_t perPage = (kPageSize - index::kEntriesStart) / entrySize;
        const size_t pageCount = std::max<size_t>(1, (count + perPage - 1) / perPage);
        const uint32_t first = file.pageCount();
        std::vector<Child> level;
        for (size_t i = 0; i < pageCount; ++i) {
            const uint32_t number = file.allocate(type);
            pages.push_back(number);
            const ByteWriter p = file.page(number);
            p.u32(page::kOwner, kEntryTdefPage);
            p.u32(index::kPreviousPage, i > 0 ? first + static_cast<uint32_t>(i) - 1 : 0);
            p.u32(index::kNextPage, i + 1 < pageCount ? first + static_cast<uint32_t>(i) + 1 : 0);
            const size_t begin = i * perPage, end = std::min(count, begin + perPage);
            size_t at = index::kEntriesStart;
            for (size_t e = begin; e < end; ++e) {
                entryAt(e, p.slice(at, entrySize));
                at += entrySize;
                p.setBit(index::kEntryBitmask, at - index::kEntriesStart);  // an entry ends here
            }
            p.u32(index::kTailPage, end > begin ? tailOf(end - 1) : 0);
            p.u16(page::kFreeSpace, static_cast<uint16_t>(kPageSize - at));
            level.push_back({number, end > begin ? lastOf(end - 1) : LeafEntry{}});
            file.finish(number);
        }
        return level;
    };

    std::vector<Child> level = writeLevel(
        kIndexLeafPage, keys.size(), index::kLeafEntrySize,
        [&](size_t e, const ByteWriter& out) {
            const LeafEntry entry = leafEntry(keys[e].first, keys[e].second);
            out.bytes(0, entry.data(), entry.size());
        },
        [&](size_t e) { return leafEntry(keys[e].first, keys[e].second); }, [](size_t) { return 0u; });
    while (level.size() > 1) {
        // A node entry is its child's last entry followed by the child's page, big-endian.
        const std::vector<Child> children = std::move(level);
        level = writeLevel(
            kIndexNodePage, children.size(), index::kNodeEntrySize,
            [&](size_t e, const ByteWriter& out) {
                out.bytes(0, children[e].last.data(), index::kLeafEntrySize);
                for (int b = 0; b < 4; ++b)
                    out.u8(index::kLeafEntrySize + b, static_cast<uint8_t>(children[e].page >> (24 - 8 * b)));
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
    std::vector<uint8_t> title, body, memoField;
    uint8_t number[4];
    std::array<FieldBytes, 3> fields;
    for (const Entry& e : entries) {
        ByteWriter(number, sizeof number).u32(0, static_cast<uint32_t>(e.number));
        fields[0] = FieldBytes::of(number, sizeof number);
        fields[1] = FieldBytes::null();
        fields[2] = FieldBytes::null();
        if (e.title) {
            encodeTitle(e, title);
            fields[1] = FieldBytes::of(title);
        }
        if (e.body) {
            encodeBody(e, body);
            memoField.assign(longvalue::kFieldHeaderSize, 0);
            if (longValues.store(body, ByteWriter(memoField))) memoField.insert(memoField.end(), body.begin(), body.end());
            fields[2] = FieldBytes::of(memoField);
        }
        const size_t length = encodedRowSize(layout, fields);
        if (!packer || !packer->fits(length)) {
            packer.emplace(file, file.allocate(kDataPage), kEntryTdefPage);
            dataPages.push_back(packer->page());
        }
        uint32_t pointer;
        encodeRow(layout, fields, packer->reserve(length, pointer));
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
    writeTableDefinition(file, {.page = kEntryTdefPage,
                                .type = 'N',
                                .layout = layout,
                                .rowCount = static_cast<uint32_t>(entries.size()),
                                .autoNumber = static_cast<uint32_t>(autoNumber),
                                .ownedMap = mapPointer(kEntryOwned),
                                .freeMap = mapPointer(kEntryFree),
                                .index = IndexSpec{0, mapPointer(kIndexOwned), root, static_cast<uint32_t>(entries.size()),
                                                   u"PrimaryKey"},
                                .longValueMaps = {{2, mapPointer(kBodyOwned), mapPointer(kBodyFree)}}});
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
