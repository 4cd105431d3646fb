#include "hostile_files.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#if defined(_WIN32)
#include <windows.h>
#include <winioctl.h>
#endif

#include "store/jet/byte_writer.h"
#include "store/jet/data_page.h"
#include "store/jet/layout.h"
#include "store/jet/database.h"
#include "store/jet/jet_text.h"
#include "store/jet/row_reader.h"
#include "store/jet/store_error.h"
#include "store/jet/table_def.h"

namespace orvanta::store::testing {
namespace {

constexpr uint32_t kCatalogDefinition = 2;
constexpr uint32_t kEntryDefinition = 5;

void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { ByteWriter(bytes).u32(at, value); }

// Where a view of a file made from bytes lies in those bytes.
size_t offsetIn(const JetFile& file, const ByteView& view) {
    // A slice keeps its page number, so this works for a field inside a row too: 100 bytes into
    // page 6 is 6 * 4096 + 100 = 24676. The view must come from this same file object, as the two
    // pointers are subtracted.
    return static_cast<size_t>(view.page()) * kPageSize + static_cast<size_t>(view.data() - file.page(view.page()).data());
}

std::vector<uint8_t> cut(const std::vector<uint8_t>& bytes, size_t pages) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(pages * kPageSize));
}

// Every entry's body made a chain of the file's whole size whose one row links back to itself.
std::vector<uint8_t> everyBodyLoops(std::vector<uint8_t> bytes) {
    auto file = JetFile::fromBytes(bytes);
    Table table(file, u"data", kEntryDefinition);
    const Column& body = table.columns().at(2);
    uint32_t loopRow = 0;
    for (const RowLocation& row : table.scan()) {
        const ByteView field = table.reader(row).fieldBytes(body);
        const size_t at = offsetIn(*file, field);
        // 0 means no row is chosen yet, so only the first body's row is rewritten; later bodies
        // are just pointed at it.
        if (!loopRow) {
            // The first body's long-value row becomes a chain link whose next row is itself.
            loopRow = field.u32(longvalue::kPointer);
            const ByteView lvRow = rowAtPointer(*file, loopRow, "a long value");
            put32(bytes, offsetIn(*file, lvRow) + longvalue::kChainNext, loopRow);
        }
        // The length claims the whole file, so a reader going by length alone would go round the
        // loop many times. The size shares the word with the chain flag and must stay below the
        // flag's bits.
        put32(bytes, at + longvalue::kLengthWord, longvalue::kChain | static_cast<uint32_t>(bytes.size()));
        put32(bytes, at + longvalue::kPointer, loopRow);
    }
    return bytes;
}

// Only a map that keeps its bitmap inline (type 0) has this start page. The bitmap stays as it
// was, so the same bits now stand for other pages.
std::vector<uint8_t> ownedMapStartsAt(std::vector<uint8_t> bytes, uint32_t startPage) {
    auto file = JetFile::fromBytes(bytes);
    const TableDef def = readTableDef(*file, kEntryDefinition);
    const ByteView map = rowAtPointer(*file, def.ownedPagesMap, "a usage map");
    put32(bytes, offsetIn(*file, map) + usagemap::kInlineStartPage, startPage);
    return bytes;
}

// The entry table's definition continued over the given number of extra pages, each a
// definition page of its own that leads to the next.
std::vector<uint8_t> definitionContinuesOver(std::vector<uint8_t> bytes, uint32_t extraPages) {
    const uint32_t first = static_cast<uint32_t>(bytes.size() / kPageSize);
    bytes.resize(bytes.size() + static_cast<size_t>(extraPages) * kPageSize);
    put32(bytes, kEntryDefinition * kPageSize + tdef::kNextPage, first);
    for (uint32_t i = 0; i < extraPages; ++i) {
        const size_t at = static_cast<size_t>(first + i) * kPageSize;
        bytes[at] = kTableDefinitionPage;
        // 0 ends the chain: two pages added from page 100 link 100 to 101 and 101 to 0. The rest
        // of each new page is zeros from resize.
        put32(bytes, at + tdef::kNextPage, i + 1 < extraPages ? first + i + 1 : 0);
    }
    return bytes;
}

// The data pages of the entry table, in file order.
std::vector<uint32_t> entryDataPages(const std::vector<uint8_t>& bytes) {
    std::vector<uint32_t> pages;
    // Pages are found by the type and owner they carry themselves, without going through the usage
    // map.
    for (uint32_t p = 0; p < bytes.size() / kPageSize; ++p) {
        const size_t at = static_cast<size_t>(p) * kPageSize;
        if (bytes[at] == kDataPage && ByteView(bytes.data() + at, kPageSize, p).u32(page::kOwner) == kEntryDefinition)
            pages.push_back(p);
    }
    return pages;
}

std::vector<uint8_t> entryDataPagesOfType(std::vector<uint8_t> bytes, uint8_t type) {
    // The list is complete before the first type byte changes. Owner and usage map are left alone,
    // so the map still lists these pages.
    for (uint32_t p : entryDataPages(bytes)) bytes[static_cast<size_t>(p) * kPageSize] = type;
    return bytes;
}

// One byte changed on the entry table's second data page: its type, or the owner it names.
std::vector<uint8_t> secondDataPageOfType(std::vector<uint8_t> bytes, uint8_t type) {
    bytes[static_cast<size_t>(entryDataPages(bytes).at(1)) * kPageSize + page::kType] = type;
    return bytes;
}

std::vector<uint8_t> secondDataPageOwnedBy(std::vector<uint8_t> bytes, uint32_t owner) {
    put32(bytes, static_cast<size_t>(entryDataPages(bytes).at(1)) * kPageSize + page::kOwner, owner);
    return bytes;
}

// Slots 1 to `slots` of the entry table's first data page made overflow pointers to the first
// row, which stays live: that row would be read in place of the others.
std::vector<uint8_t> overflowSlotsPointAtALiveRow(std::vector<uint8_t> bytes, uint16_t slots) {
    auto file = JetFile::fromBytes(bytes);
    const uint32_t pageNumber = entryDataPages(bytes).front();
    const DataPage page(file->page(pageNumber));
    const size_t at = static_cast<size_t>(pageNumber) * kPageSize;
    ByteWriter writer(bytes);
    // Slot 0 is left alone as the target. The slot count also bounds the loop, so 0xFFFF asks for
    // all the other slots and 1 changes slot 1 only.
    for (uint16_t slot = 1; slot < page.slotCount() && slot <= slots; ++slot) {
        const size_t entry = at + datapage::kHeaderSize + 2u * slot;
        // Or-ing the flag in keeps the row's offset in the slot. The pointer then overwrites the
        // first four bytes of the row, which must be at least that long.
        writer.u16(entry, static_cast<uint16_t>(ByteView(bytes.data() + entry, 2, pageNumber).u16(0) | datapage::kSlotOverflow));
        put32(bytes, offsetIn(*file, page.row(slot)), rowPointer(pageNumber, 0));
    }
    return bytes;
}

// A long-value chain of the given number of pages appended to the file, one row a page, and
// every entry's body made that one chain.
std::vector<uint8_t> everyBodyOneChain(std::vector<uint8_t> bytes, uint32_t chainPages) {
    constexpr uint16_t kRowStart = datapage::kHeaderSize + 2;  // one slot
    // The single row starts right behind its slot entry and runs to the end of the page; this is
    // what remains for data after the link.
    constexpr uint32_t kChunk = kPageSize - kRowStart - longvalue::kChainData;
    const uint32_t first = static_cast<uint32_t>(bytes.size() / kPageSize);
    bytes.resize(bytes.size() + static_cast<size_t>(chainPages) * kPageSize, 0x41);
    ByteWriter writer(bytes);
    for (uint32_t i = 0; i < chainPages; ++i) {
        const size_t at = static_cast<size_t>(first + i) * kPageSize;
        bytes[at + page::kType] = kDataPage;
        writer.u16(at + page::kFreeSpace, 0);
        put32(bytes, at + page::kOwner, kEntryDefinition);
        writer.u16(at + datapage::kRowCount, 1);
        writer.u16(at + datapage::kHeaderSize, kRowStart);
        put32(bytes, at + kRowStart + longvalue::kChainNext, i + 1 < chainPages ? rowPointer(first + i + 1, 0) : 0);
    }
    auto file = JetFile::fromBytes(bytes);
    Table table(file, u"data", kEntryDefinition);
    const Column& body = table.columns().at(2);
    for (const RowLocation& row : table.scan()) {
        const size_t at = offsetIn(*file, table.reader(row).fieldBytes(body));
        // Declares exactly the bytes the links lead to, 64 * kChunk for 64 pages, so length and
        // chain agree and what is wrong is that the bodies share one chain.
        put32(bytes, at + longvalue::kLengthWord, longvalue::kChain | chainPages * kChunk);
        put32(bytes, at + longvalue::kPointer, rowPointer(first, 0));
    }
    return bytes;
}

// The entry table's Id in the catalog set to 0.
std::vector<uint8_t> entryIdInTheCatalogIsZero(std::vector<uint8_t> bytes) {
    auto file = JetFile::fromBytes(bytes);
    Table catalog(file, u"MSysObjects", kCatalogDefinition);
    const Column& id = catalog.columns().at(static_cast<size_t>(catalog.columnIndex(u"Id")));
    const size_t name = static_cast<size_t>(catalog.columnIndex(u"Name"));
    for (const RowLocation& row : catalog.scan())
        if (catalog.text(row, name) == u"data") put32(bytes, offsetIn(*file, catalog.reader(row).fieldBytes(id)), 0);
    return bytes;
}

std::vector<uint8_t> withWord(std::vector<uint8_t> bytes, size_t at, uint32_t value) {
    put32(bytes, at, value);
    return bytes;
}

}  // namespace

std::vector<Entry> collectionLikeEntries() {
    static const std::u16string verses[] = {u"床前明月光", u"疑是地上霜", u"举头望明月", u"低头思故乡",
                                            u"白日依山尽", u"黄河入海流", u"欲穷千里目", u"更上一层楼"};
    std::vector<Entry> entries;
    // Bodies run from 8 to 31 lines of 28 characters after the heading: entry 23 has 31 lines and
    // 875 characters, entry 24 has 8 and 231. Nothing is random, so each run gives the same
    // entries.
    for (int i = 1; i <= 409; ++i) {
        std::u16string body = u"作者：诗人" + fromUtf8(std::to_string(i));
        for (int v = 0; v < 8 + i % 24; ++v) body += u"<BR>&nbsp;&nbsp;" + verses[(i + v) % 8] + u"，" + verses[(i * 3 + v) % 8] + u"。";
        entries.push_back({i, u"诗题" + fromUtf8(std::to_string(i)), body});
    }
    return entries;
}

std::vector<HostileCase> hostileCases() {
    const std::vector<uint8_t> good = buildEntryDatabase(collectionLikeEntries());
    const size_t pages = good.size() / kPageSize;
    const uint64_t gib = uint64_t(1) << 30;
    return {
        {"sound", good, 0, ""},
        {"sparse_2gib", good, 2 * gib, ""},
        {"row_count_0xfffffe00", withWord(good, kEntryDefinition * kPageSize + tdef::kRowCount, 0xFFFFFE00u), 0, ""},
        {"every_body_a_looping_chain", everyBodyLoops(good), 0, "long value chain comes back to row"},
        {"table_definition_continues_to_itself_sparse_2gib",
         withWord(good, kEntryDefinition * kPageSize + tdef::kNextPage, kEntryDefinition), 2 * gib,
         "looping continuation chain"},
        {"catalog_definition_continues_to_itself_sparse_60gib",
         withWord(good, kCatalogDefinition * kPageSize + tdef::kNextPage, kCatalogDefinition), 60 * gib,
         "looping continuation chain"},
        {"table_definition_continues_over_31_pages", definitionContinuesOver(good, 31), 0, ""},
        {"table_definition_continues_over_32_pages", definitionContinuesOver(good, 32), 0,
         "table 'data': table definition at page 5 continues over more than 32 pages"},
        {"data_pages_of_type_0x07", entryDataPagesOfType(good, 0x07), 0,
         "listed in the usage map of table 'data' as one of its data pages, is not a data page (page type 7)"},
        {"second_data_page_of_type_0x00", secondDataPageOfType(good, 0x00), 0,
         "page " + std::to_string(entryDataPages(good).at(1)) +
             ": listed in the usage map of table 'data' as one of its data pages, is not a data page (page type 0)"},
        {"second_data_page_of_type_0x04", secondDataPageOfType(good, 0x04), 0, "is not a data page (page type 4)"},
        {"second_data_page_owned_by_the_catalog", secondDataPageOwnedBy(good, kCatalogDefinition), 0,
         "page " + std::to_string(entryDataPages(good).at(1)) +
             ": listed in the usage map of table 'data' as one of its data pages, belongs to the table defined at page 2"},
        {"overflow_slots_point_at_a_live_row", overflowSlotsPointAtALiveRow(good, 0xFFFF), 0,
         "of table 'data' is reached a second time through an overflow pointer"},
        {"one_overflow_slot_points_at_a_live_row", overflowSlotsPointAtALiveRow(good, 1), 0,
         "of table 'data' is reached a second time through an overflow pointer"},
        {"every_body_one_64_page_chain", everyBodyOneChain(good, 64), 0,
         "the long value chain starting at page " + std::to_string(pages) + " row 0 is reached from a second row"},
        {"catalog_id_0", entryIdInTheCatalogIsZero(good), 0,
         "the catalog (MSysObjects) gives table 'data' the Id 0, which names no table definition"},
        {"cut_to_6_pages", cut(good, 6), 0, "past the end of the file"},
        {"cut_to_7_pages", cut(good, 7), 0, "past the end of the file"},
        {"cut_to_half", cut(good, pages / 2), 0, "past the end of the file"},
        {"usage_map_start_page_0xfffffff0", ownedMapStartsAt(good, 0xFFFFFFF0u), 0, "past the end of the file"},
    };
}

// Gives the file at path the apparent size `size` without writing the bytes in between, so a case
// of tens of GiB needs no free disk. std::filesystem::resize_file would do on POSIX; MinGW's
// refuses any size above the disk's free space (its ftruncate64 checks it first, as if the
// file could not be sparse), so on Windows the file is marked sparse and its end set directly.
void stretchSparse(const std::string& path, uint64_t size) {
#if defined(_WIN32)
    const std::wstring name = std::filesystem::path(path).wstring();
    HANDLE file = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path + " to stretch it");
    DWORD returned = 0;
    // Not every file system has sparse files; where this fails, setting the end still works
    // when the disk can hold the size.
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    const bool stretched = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!stretched) throw std::runtime_error("cannot stretch " + path + " to " + std::to_string(size) + " bytes (error " + std::to_string(error) + ")");
#else
    std::filesystem::resize_file(path, size);
#endif
}

void writeHostileFile(const HostileCase& c, const std::string& path) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    if (c.apparentSize) stretchSparse(path, c.apparentSize);
}

}  // namespace orvanta::store::testing
