#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "store/jet/jet_file.h"
#include "store/jet/table.h"

namespace orvanta::store {

// An open Jet 4 database: its catalog and its user tables. Read-only.
class Database {
public:
    static Database open(const std::string& path);
    static Database fromBytes(std::vector<uint8_t> bytes);

    // User tables in catalog order: local tables that are neither Jet's nor Access's own.
    const std::vector<std::u16string>& tableNames() const { return tableNames_; }
    // Letter case is ignored, as the engine does. Throws StoreError for an unknown name.
    std::shared_ptr<const Table> table(std::u16string_view name) const;
    // Pages read from disk so far: see JetFile::pagesRead.
    uint64_t pagesRead() const { return file_->pagesRead(); }
    // The file on disk this database was opened from (none for bytes in memory).
    std::optional<FileIdentity> fileIdentity() const { return file_->identity(); }

private:
    explicit Database(std::shared_ptr<const JetFile> file);

    struct CatalogEntry {
        std::u16string name;
        uint32_t page;
    };

    std::shared_ptr<const JetFile> file_;
    std::vector<CatalogEntry> userTables_;
    std::vector<std::u16string> tableNames_;
    mutable std::map<uint32_t, std::shared_ptr<const Table>> opened_;
};

}  // namespace orvanta::store
