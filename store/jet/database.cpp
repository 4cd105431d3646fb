#include "store/jet/database.h"

#include "store/jet/case_folding.h"
#include "store/jet/jet_text.h"

namespace orvanta::store {
namespace {

constexpr uint32_t kCatalogPage = 2;
constexpr int64_t kLocalTableType = 1;
constexpr uint32_t kSystemObjectFlags = 0x80000002u;  // Jet's own and Access's own objects

}  // namespace

Database Database::open(const std::string& path) { return Database(JetFile::open(path)); }

Database Database::fromBytes(std::vector<uint8_t> bytes) { return Database(JetFile::fromBytes(std::move(bytes))); }

Database::Database(std::shared_ptr<const JetFile> file) : file_(std::move(file)) {
    Table catalog(file_, u"MSysObjects", kCatalogPage);
    const int id = catalog.columnIndex(u"Id"), name = catalog.columnIndex(u"Name"), type = catalog.columnIndex(u"Type"),
              flags = catalog.columnIndex(u"Flags");
    if (id < 0 || name < 0 || type < 0)
        throw StoreError("the catalog (MSysObjects) lacks its Id, Name or Type column");
    for (const RowLocation& row : catalog.scan()) {
        Value typeValue = catalog.value(row, type);
        if (typeValue.kind != Value::Kind::Integer || (typeValue.integer & 0x7F) != kLocalTableType) continue;
        const uint32_t objectFlags = flags < 0 ? 0 : static_cast<uint32_t>(catalog.value(row, flags).integer);
        if (objectFlags & kSystemObjectFlags) continue;
        const uint32_t page = static_cast<uint32_t>(catalog.value(row, id).integer) & 0x00FFFFFFu;
        std::u16string tableName = catalog.text(row, name);
        userTables_.push_back({tableName, page});
        tableNames_.push_back(std::move(tableName));
    }
}

std::shared_ptr<const Table> Database::table(std::u16string_view name) const {
    const std::u16string wanted = foldCase(name);
    for (const CatalogEntry& entry : userTables_) {
        if (foldCase(entry.name) != wanted) continue;
        // Page 0 is the file's header: an Id of 0 (or a missing one) names no definition.
        if (entry.page == 0)
            throw StoreError("the catalog (MSysObjects) gives table '" + toUtf8(entry.name) + "' the Id 0, which names no table definition");
        auto& slot = opened_[entry.page];
        if (!slot) slot = std::make_shared<const Table>(file_, entry.name, entry.page);
        return slot;
    }
    throw StoreError("the database has no table '" + toUtf8(name) + "'");
}

}  // namespace orvanta::store
