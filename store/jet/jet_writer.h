#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvanta::store {

// One row of the entry table: number, title, body. A missing title or body is stored as NULL.
struct Entry {
    int32_t number = 0;
    std::optional<std::u16string> title;
    std::optional<std::u16string> body;
};

// Names of the one table and its three columns: AutoNumber Long, Text(255), Memo.
struct EntryTableNames {
    std::u16string table = u"data";
    std::u16string number = u"编号";
    std::u16string title = u"标题";
    std::u16string body = u"内容";
};

struct WriterOptions {
    EntryTableNames names;
    double creationDate = 0;  // OLE date (days since 1899-12-30) stamped into the header
};

// A complete Jet 4 database holding the entries, in the given order, with a primary key on the
// number. Throws StoreError naming the entry for a title over 255 UTF-16 code units, a duplicate
// number, or text the format cannot hold.
std::vector<uint8_t> buildEntryDatabase(const std::vector<Entry>& entries, const WriterOptions& options = {});

// The same, written to path through a temporary file in the same folder and a rename, so the
// file appears whole or not at all.
void writeEntryDatabase(const std::string& path, const std::vector<Entry>& entries, const WriterOptions& options = {});

}  // namespace orvanta::store
