#include "tools/make-collection/collection_check.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "store/connection.h"
#include "store/entry_statements.h"
#include "store/jet/database.h"
#include "store/jet/jet_text.h"
#include "store/jet/layout.h"
#include "store/jet/store_error.h"
#include "store/query.h"

namespace orvanta::collection {
namespace {

using namespace orvanta::store;

std::string quoted(const std::string& path) { return "'" + path + "'"; }

std::string mebibytes(uint64_t bytes) {
    const uint64_t tenths = (bytes * 10 + (uint64_t(1) << 19)) >> 20;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MiB";
}

// The table and the three columns the window shows, by name and type.
std::vector<std::string> schemaProblems(const std::string& path) {
    const Database db = Database::open(path);
    std::shared_ptr<const Table> table;
    try {
        table = db.table(u"data");
    } catch (const StoreError&) {
        return {quoted(path) + " has no table 'data'"};
    }
    const struct {
        const char16_t* name;
        ColumnType type;
        const char* typeName;
    } wanted[] = {{u"编号", ColumnType::Long, "Long"}, {u"标题", ColumnType::Text, "Text"}, {u"内容", ColumnType::Memo, "Memo"}};
    std::vector<std::string> problems;
    for (const auto& w : wanted) {
        const int index = table->columnIndex(w.name);
        if (index < 0 || table->columns()[static_cast<size_t>(index)].type != w.type)
            problems.push_back(quoted(path) + " lacks, in table 'data', the " + w.typeName + " column '" + toUtf8(w.name) + "'");
    }
    return problems;
}

// Every field of every row of the open query, as the list and the reader ask for them.
void readEveryField(const Query& query) {
    for (int row = 0; row < query.RecordCount(); ++row)
        for (int field = 0; field < query.FieldCount(); ++field) query.FieldText(row, field);
}

// Runs what the window runs at start and on its buttons: the preparation of the title search,
// the three statements (the search with a keyword of characters and one of letters, which takes
// the pinyin path), each result read whole. Returns the pages the reads reached.
uint64_t readAsTheWindowDoes(const std::string& path) {
    Connection connection;
    connection.SetConnectionString(jetConnectionString(path));
    connection.PrepareSearch(u"data", u"标题");
    Query query(&connection);
    const auto run = [&query](const std::u16string& statement, const std::u16string* parameter) {
        query.Close();
        query.ClearSql();
        query.AddSql(statement);
        if (parameter) query.SetParameter(*parameter);
        query.Open();
        readEveryField(query);
    };
    const std::u16string everyTitle = u"%%", lettered = u"%a%";
    run(kAllEntries, nullptr);
    run(kListRefresh, nullptr);
    run(kTitleSearch, &everyTitle);
    run(kTitleSearch, &lettered);
    return connection.PagesRead();
}

}  // namespace

std::vector<std::string> CollectionProblems(const std::string& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) return {quoted(path) + " does not exist"};
    if (!std::filesystem::is_regular_file(status)) return {quoted(path) + " is not a file"};
    const uint64_t size = std::filesystem::file_size(path, error);
    if (error) return {quoted(path) + " cannot be examined: " + error.message()};
    // Before anything is read: a file of this size would not link, whatever it holds.
    if (size > kMaxCollectionBytes)
        return {quoted(path) + " is " + mebibytes(size) + " (" + std::to_string(size) + " bytes); a program can carry a collection of at most " +
                mebibytes(kMaxCollectionBytes) + " (" + std::to_string(kMaxCollectionBytes) + " bytes)"};
    try {
        if (auto problems = schemaProblems(path); !problems.empty()) return problems;
        const uint64_t reached = readAsTheWindowDoes(path);
        const uint64_t pages = size / kPageSize;
        if (pages > kSpareFactor * reached + kSparePages)
            return {quoted(path) + " is " + mebibytes(size) + " (" + std::to_string(pages) + " pages), but reading every entry reaches only " +
                    std::to_string(reached) + " pages (" + mebibytes(reached * kPageSize) +
                    "): the rest would be carried and written out at every start for nothing; compact the database first"};
    } catch (const StoreError& e) {
        return {quoted(path) + " cannot be read as the program reads it: " + e.what()};
    }
    return {};
}

}  // namespace orvanta::collection
