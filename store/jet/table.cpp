#include "store/jet/table.h"

#include <unordered_map>

#include "store/jet/case_folding.h"
#include "store/jet/data_page.h"
#include "store/jet/jet_header.h"
#include "store/jet/jet_text.h"
#include "store/jet/row_reader.h"
#include "store/jet/usage_map.h"

namespace orvanta::store {
namespace {

// Overflow pointers may point to further pointers; a real engine writes at most a short chain.
constexpr int kMaxOverflowHops = 16;

// A row's identity within its file: its page and where it starts there.
uint64_t rowKey(const RowLocation& row) { return uint64_t(row.page) << 16 | row.start; }

// A damaged definition is reported with the name of the table it belongs to.
TableDef readDefinitionOf(const JetFile& file, const std::u16string& name, uint32_t page) {
    try {
        return readTableDef(file, page);
    } catch (const StoreError& e) {
        throw StoreError("table '" + toUtf8(name) + "': " + e.what());
    }
}

}  // namespace

Table::Table(std::shared_ptr<const JetFile> file, std::u16string name, uint32_t definitionPage)
    : file_(std::move(file)), name_(std::move(name)), definition_(readDefinitionOf(*file_, name_, definitionPage)) {}

int Table::columnIndex(std::u16string_view name) const {
    const std::u16string wanted = foldCase(name);
    for (size_t i = 0; i < definition_.columns.size(); ++i)
        if (foldCase(definition_.columns[i].name) == wanted) return static_cast<int>(i);
    return -1;
}

std::vector<RowLocation> Table::scan() const {
    // Sized by what is found, never by the row count the definition declares.
    std::vector<RowLocation> rows;
    std::vector<size_t> overflowed;  // places in rows reached through an overflow pointer
    for (uint32_t pageNumber : readUsageMap(*file_, definition_.ownedPagesMap)) {
        ByteView page = file_->page(pageNumber);
        // The map lists exactly the table's data pages (as Access and Jet write it). One that is
        // not a data page of this table has lost its rows, or the map is damaged: a result
        // without them would pass for whole, so the read stops and names the page.
        const uint8_t type = page.u8(page::kType);
        if (type != kDataPage)
            page.fail("listed in the usage map of table '" + toUtf8(name_) + "' as one of its data pages, is not a data page (page type " +
                      std::to_string(type) + ")");
        if (const uint32_t owner = page.u32(page::kOwner); owner != definition_.page)
            page.fail("listed in the usage map of table '" + toUtf8(name_) + "' as one of its data pages, belongs to the table defined at page " +
                      std::to_string(owner));
        DataPage dataPage(page);
        for (uint16_t slot = 0; slot < dataPage.slotCount(); ++slot) {
            const uint16_t flags = dataPage.slotFlags(slot);
            if (flags & datapage::kSlotDeleted) continue;
            if (flags & datapage::kSlotOverflow) {
                overflowed.push_back(rows.size());
                rows.push_back(followOverflow(dataPage.row(slot).u32(0)));
                continue;
            }
            RowLocation location{pageNumber, 0, 0};
            dataPage.rowBounds(slot, location.start, location.end);
            rows.push_back(location);
        }
    }
    refuseRowsReachedTwice(rows, overflowed);
    return rows;
}

// Each row is reached once. An overflow pointer that leads to a row the scan lists anyway, or
// two pointers to one row, would list that row again in place of what is really there. Only
// rows reached through a pointer can repeat, so a table without them costs nothing here.
void Table::refuseRowsReachedTwice(const std::vector<RowLocation>& rows, const std::vector<size_t>& overflowed) const {
    if (overflowed.empty()) return;
    std::unordered_map<uint64_t, size_t> targets;
    for (size_t i : overflowed)
        if (!targets.emplace(rowKey(rows[i]), i).second) failRowReachedTwice(rows[i]);
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto found = targets.find(rowKey(rows[i]));
        if (found != targets.end() && found->second != i) failRowReachedTwice(rows[i]);
    }
}

void Table::failRowReachedTwice(const RowLocation& row) const {
    file_->page(row.page).fail("the row at offset " + std::to_string(row.start) + " of table '" + toUtf8(name_) +
                               "' is reached a second time through an overflow pointer");
}

RowLocation Table::followOverflow(uint32_t pointer) const {
    for (int hop = 0; hop < kMaxOverflowHops; ++hop) {
        const uint32_t pageNumber = rowPointerPage(pointer);
        ByteView page = file_->page(pageNumber);
        if (page.u8(page::kType) != kDataPage || page.u32(page::kOwner) != definition_.page)
            page.fail("overflow pointer leads to a page that is not a data page of table '" + toUtf8(name_) + "'");
        DataPage dataPage(page);
        const uint16_t slot = static_cast<uint16_t>(rowPointerSlot(pointer));
        RowLocation location{pageNumber, 0, 0};
        dataPage.rowBounds(slot, location.start, location.end);
        if ((dataPage.slotFlags(slot) & (datapage::kSlotDeleted | datapage::kSlotOverflow)) != datapage::kSlotOverflow)
            return location;
        pointer = dataPage.row(slot).u32(0);
    }
    throw StoreError("table '" + toUtf8(name_) + "': overflow pointers form a chain longer than " +
                     std::to_string(kMaxOverflowHops) + " hops");
}

ByteView Table::rowBytes(const RowLocation& row) const {
    return file_->page(row.page).slice(row.start, row.end - row.start);
}

RowReader Table::reader(const RowLocation& row) const {
    return RowReader(rowBytes(row), definition_, {&chainOwners_, rowKey(row)});
}

Value Table::value(const RowLocation& row, size_t column) const { return reader(row).value(*file_, definition_.columns.at(column)); }

std::u16string Table::text(const RowLocation& row, size_t column) const {
    return reader(row).text(*file_, definition_.columns.at(column));
}

}  // namespace orvanta::store
