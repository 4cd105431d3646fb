#pragma once

#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "store/jet/database.h"
#include "store/search/pinyin_match.h"
#include "store/search/unit_scan.h"

namespace orvanta::store {

class Query;

// What a connection keeps of one table while it is open: the rows in scan order and, once a
// search asks for it, one column's text folded for matching. Every result on the connection
// shares it, so a reopen costs no second scan or decode.
struct TableSnapshot {
    std::shared_ptr<const Table> table;
    std::vector<RowLocation> rows;

    // Folded text of column c for row r is foldedText[c].substr(starts[r], starts[r + 1] - starts[r]).
    struct FoldedColumn {
        std::u16string text;
        std::vector<uint32_t> starts;
        UnitSet units;  // every unit the column's text holds
        // Per row, what its characters can spell in pinyin; made at the first search a keyword
        // of letters runs on this column, or coming from the column's preparation.
        mutable std::vector<PinyinSummary> pinyin;
        mutable std::future<std::vector<PinyinSummary>> pinyinComing;
        // The summaries' letters again, packed: the first and cheapest test passes over them
        // alone.
        mutable std::vector<uint64_t> pinyinLetters;

        // Fills `pinyin`, once: from the preparation when it delivers, else here.
        void summarisePinyin() const;
    };
    mutable std::map<size_t, FoldedColumn> folded;

    // A column being prepared on a thread of its own (Connection::PrepareSearch): the folded
    // text comes first, the pinyin summaries after it. Going, it stops the thread and waits.
    struct Preparation {
        std::future<FoldedColumn> column;
        std::future<std::vector<PinyinSummary>> pinyin;
        std::shared_ptr<std::atomic<bool>> stop;
        std::thread thread;
        ~Preparation();
    };
    mutable std::map<size_t, std::unique_ptr<Preparation>> preparing;

    // The column folded, waiting for its preparation if one is under way, else made now.
    const FoldedColumn& foldedColumn(size_t column) const;
};

// The stand-in for an ADO connection to the Jet provider: it takes the provider's connection
// string, opens the database when a query first needs it, and closing it closes its queries.
class Connection {
public:
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=PATH;..." (UTF-8). Keys ignore letter case;
    // values may be quoted. Checked when the connection opens.
    void SetConnectionString(std::string text);
    const std::string& ConnectionString() const { return connectionString_; }

    void Open();
    void Close();
    bool Connected() const { return database_.has_value(); }
    // Pages this connection's own handle has read from the file (0 when closed): what its
    // queries have cost.
    uint64_t PagesRead() const { return database_ ? database_->pagesRead() : 0; }

    // The database's table as this connection sees it; opens the connection if needed.
    const TableSnapshot& Snapshot(std::u16string_view table);

    // Starts making, on a thread of its own, what a title search over this column needs that
    // does not depend on the keyword (the folded text, the pinyin summaries), so the first
    // search costs what later ones do; a search that comes earlier waits for it. The thread
    // reads its own handle on the file, so nothing is shared while it runs; closing the
    // connection stops it. Opens the connection if needed.
    void PrepareSearch(std::u16string_view table, std::u16string_view column);
    // Rows that preparations, in this process so far, folded or summed up after they were told
    // to stop: each stops within the row it is on, so a close does not wait for the rest.
    static uint64_t RowsPreparedAfterStop();
    // Columns that searches, in this process so far, had to fold for matching, or to sum up in
    // pinyin, on their own thread because no preparation had made them: the cost a preparation
    // is there to spare the first search.
    static uint64_t ColumnsFoldedBySearches();
    static uint64_t ColumnsSummedUpBySearches();

private:
    friend class Query;
    void attach(Query* query);
    void detach(Query* query);

    std::string connectionString_;
    std::string dataSource_;
    std::optional<Database> database_;
    std::map<std::u16string, std::unique_ptr<TableSnapshot>> snapshots_;
    std::vector<Query*> queries_;
};

// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=PATH;Persist Security Info=False", with PATH
// quoted as connection strings quote values, so that any path reads back whole.
std::string jetConnectionString(const std::string& dataSource);

// The path a Jet provider connection string names; throws StoreError for another provider or a
// string without a data source.
std::string dataSourceOf(const std::string& connectionString);

}  // namespace orvanta::store
