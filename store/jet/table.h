#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/jet/jet_file.h"
#include "store/jet/long_value.h"
#include "store/jet/row_reader.h"
#include "store/jet/table_def.h"
#include "store/jet/value.h"

namespace orvanta::store {

// Where a live row lies: its page and byte range, after any overflow pointer has been followed.
// Eight bytes, so a result of many rows is a compact array of references, not copies.
struct RowLocation {
    uint32_t page;
    uint16_t start;
    uint16_t end;
};

class Table {
public:
    Table(std::shared_ptr<const JetFile> file, std::u16string name, uint32_t definitionPage);

    const std::u16string& name() const { return name_; }
    const TableDef& definition() const { return definition_; }
    const std::vector<Column>& columns() const { return definition_.columns; }
    // Index into columns(), matching letter case loosely as the engine does; -1 when absent.
    int columnIndex(std::u16string_view name) const;

    // Live rows in scan order: the owned data pages ascending, slots in order. Deleted slots and
    // overflow targets are skipped; an overflow pointer yields its target at the pointer's place.
    std::vector<RowLocation> scan() const;

    Value value(const RowLocation& row, size_t column) const;
    // For reading many fields of one row: the row parsed once.
    RowReader reader(const RowLocation& row) const;
    const JetFile& file() const { return *file_; }
    std::u16string text(const RowLocation& row, size_t column) const;

private:
    ByteView rowBytes(const RowLocation& row) const;
    RowLocation followOverflow(uint32_t pointer) const;
    void refuseRowsReachedTwice(const std::vector<RowLocation>& rows, const std::vector<size_t>& overflowed) const;
    [[noreturn]] void failRowReachedTwice(const RowLocation& row) const;

    std::shared_ptr<const JetFile> file_;
    std::u16string name_;
    TableDef definition_;
    mutable ChainOwners chainOwners_;  // grows as rows are read: one entry per chain read
};

}  // namespace orvanta::store
