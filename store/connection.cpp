#include "store/connection.h"

#include <algorithm>
#include <system_error>

#include "store/jet/case_folding.h"
#include "store/jet/jet_text.h"
#include "store/query.h"
#include "store/search/text_folding.h"

namespace orvanta::store {
namespace {

std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// Splits "key=value;key='va;lue';..." into lower-cased keys and values. A quoted value ends at
// the first quote of its kind that is not doubled; a doubled one stands for the quote itself.
std::map<std::string, std::string> parseConnectionString(const std::string& text) {
    std::map<std::string, std::string> pairs;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eq = text.find('=', pos);
        if (eq == std::string::npos) {
            if (!trim(text.substr(pos)).empty()) throw StoreError("connection string part \"" + text.substr(pos) + "\" has no '='");
            break;
        }
        std::string key = lowerAscii(trim(text.substr(pos, eq - pos)));
        size_t valueStart = text.find_first_not_of(" \t", eq + 1);
        std::string value;
        if (valueStart != std::string::npos && (text[valueStart] == '"' || text[valueStart] == '\'')) {
            const char quote = text[valueStart];
            size_t at = valueStart + 1;
            for (;; ++at) {
                if (at >= text.size()) throw StoreError("connection string value for \"" + key + "\" lacks its closing quote");
                if (text[at] != quote) {
                    value.push_back(text[at]);
                } else if (at + 1 < text.size() && text[at + 1] == quote) {
                    value.push_back(quote);
                    ++at;
                } else {
                    break;
                }
            }
            pos = text.find_first_not_of(" \t", at + 1);
            if (pos != std::string::npos && text[pos] != ';')
                throw StoreError("connection string value for \"" + key + "\" has text after its closing quote");
        } else {
            size_t semi = text.find(';', eq + 1);
            value = trim(text.substr(eq + 1, semi == std::string::npos ? std::string::npos : semi - eq - 1));
            pos = semi;
        }
        if (!key.empty()) pairs[key] = value;
        if (pos == std::string::npos) break;
        ++pos;
    }
    return pairs;
}

// A value as a connection string must carry it: bare when nothing in it could be misread,
// otherwise in the quote it does not hold, or, holding both, in double quotes with each double
// quote inside written twice.
std::string quoteValue(const std::string& value) {
    const bool hasDouble = value.find('"') != std::string::npos;
    const bool hasSingle = value.find('\'') != std::string::npos;
    const bool blankAtEdge = !value.empty() && (value.front() == ' ' || value.front() == '\t' ||
                                                value.back() == ' ' || value.back() == '\t');
    if (!hasDouble && !hasSingle && !blankAtEdge && value.find(';') == std::string::npos) return value;
    if (!hasDouble) return '"' + value + '"';
    if (!hasSingle) return '\'' + value + '\'';
    std::string quoted = "\"";
    for (char c : value) {
        quoted.push_back(c);
        if (c == '"') quoted.push_back('"');
    }
    return quoted + '"';
}

}  // namespace

std::string jetConnectionString(const std::string& dataSource) {
    return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + quoteValue(dataSource) + ";Persist Security Info=False";
}

std::string dataSourceOf(const std::string& connectionString) {
    auto pairs = parseConnectionString(connectionString);
    auto provider = pairs.find("provider");
    if (provider == pairs.end() || lowerAscii(provider->second) != "microsoft.jet.oledb.4.0")
        throw StoreError("provider \"" + (provider == pairs.end() ? std::string() : provider->second) +
                         "\" is not supported; only Microsoft.Jet.OLEDB.4.0 is");
    auto source = pairs.find("data source");
    if (source == pairs.end() || source->second.empty()) throw StoreError("the connection string names no data source");
    return source->second;
}

namespace {

std::atomic<uint64_t> rowsAfterStop{0};
std::atomic<uint64_t> columnsFoldedBySearches{0};
std::atomic<uint64_t> columnsSummedUpBySearches{0};

// Counts a row a preparation went on with when it had already been told to stop.
void countIfStopped(const std::atomic<bool>* stop) {
    if (stop && stop->load(std::memory_order_relaxed)) rowsAfterStop.fetch_add(1, std::memory_order_relaxed);
}

// One column of the given rows folded for matching; stops early, leaving it short, when asked to.
TableSnapshot::FoldedColumn foldColumn(const Table& table, const std::vector<RowLocation>& rows, size_t column,
                                       const std::atomic<bool>* stop = nullptr) {
    TableSnapshot::FoldedColumn f;
    f.starts.reserve(rows.size() + 1);
    std::u16string scratch;
    for (const RowLocation& row : rows) {
        if (stop && stop->load(std::memory_order_relaxed)) return f;
        f.starts.push_back(static_cast<uint32_t>(f.text.size()));
        foldForMatchingInto(table.text(row, column), scratch);
        f.text += scratch;
        countIfStopped(stop);
    }
    f.starts.push_back(static_cast<uint32_t>(f.text.size()));
    f.text.shrink_to_fit();
    f.units.addAll(f.text);
    return f;
}

std::vector<PinyinSummary> summariesOf(std::u16string_view all, const std::vector<uint32_t>& starts,
                                       const std::atomic<bool>* stop = nullptr) {
    std::vector<PinyinSummary> summaries;
    summaries.reserve(starts.empty() ? 0 : starts.size() - 1);
    for (size_t r = 0; r + 1 < starts.size(); ++r) {
        if (stop && stop->load(std::memory_order_relaxed)) break;
        summaries.push_back(PinyinMatch::summaryOf(all.substr(starts[r], starts[r + 1] - starts[r])));
        countIfStopped(stop);
    }
    return summaries;
}

}  // namespace

void TableSnapshot::FoldedColumn::summarisePinyin() const {
    if (!pinyin.empty() || starts.size() < 2) return;
    const auto keep = [this](std::vector<PinyinSummary> summaries) {
        pinyinLetters.resize(summaries.size());
        for (size_t r = 0; r < summaries.size(); ++r) pinyinLetters[r] = summaries[r].letters;
        pinyin = std::move(summaries);
    };
    if (pinyinComing.valid()) {
        // Short (stopped) or failed: made here instead.
        try {
            std::vector<PinyinSummary> delivered = pinyinComing.get();
            if (delivered.size() == starts.size() - 1) {
                keep(std::move(delivered));
                return;
            }
        } catch (const std::exception&) {
        }
    }
    keep(summariesOf(text, starts));
    columnsSummedUpBySearches.fetch_add(1, std::memory_order_relaxed);
}

TableSnapshot::Preparation::~Preparation() {
    if (stop) stop->store(true);
    if (thread.joinable()) thread.join();
}

const TableSnapshot::FoldedColumn& TableSnapshot::foldedColumn(size_t column) const {
    auto it = folded.find(column);
    if (it != folded.end()) return it->second;
    if (auto p = preparing.find(column); p != preparing.end() && p->second->column.valid()) {
        // A preparation that failed or was stopped is not used: the column is then made here,
        // where a failure reaches the caller as any failing search does.
        try {
            FoldedColumn prepared = p->second->column.get();
            if (prepared.starts.size() == rows.size() + 1) {
                prepared.pinyinComing = std::move(p->second->pinyin);
                return folded.emplace(column, std::move(prepared)).first->second;
            }
        } catch (const std::exception&) {
        }
    }
    columnsFoldedBySearches.fetch_add(1, std::memory_order_relaxed);
    return folded.emplace(column, foldColumn(*table, rows, column)).first->second;
}

Connection::~Connection() {
    Close();
    for (Query* q : queries_) q->connection_ = nullptr;
}

uint64_t Connection::RowsPreparedAfterStop() { return rowsAfterStop.load(std::memory_order_relaxed); }
uint64_t Connection::ColumnsFoldedBySearches() { return columnsFoldedBySearches.load(std::memory_order_relaxed); }
uint64_t Connection::ColumnsSummedUpBySearches() { return columnsSummedUpBySearches.load(std::memory_order_relaxed); }

void Connection::SetConnectionString(std::string text) {
    if (Connected()) throw StoreError("the connection string cannot change while the connection is open");
    connectionString_ = std::move(text);
}

void Connection::Open() {
    if (Connected()) return;
    dataSource_ = dataSourceOf(connectionString_);
    database_.emplace(Database::open(dataSource_));
}

void Connection::Close() {
    for (Query* q : queries_) q->Close();
    snapshots_.clear();  // stops what is still being prepared, and waits for it
    database_.reset();
}

void Connection::PrepareSearch(std::u16string_view table, std::u16string_view column) {
    const TableSnapshot& snapshot = Snapshot(table);
    const int index = snapshot.table->columnIndex(std::u16string(column));
    if (index < 0) return;  // the search itself names the missing column
    if (snapshot.folded.count(size_t(index)) || snapshot.preparing.count(size_t(index))) return;
    auto preparation = std::make_unique<TableSnapshot::Preparation>();
    std::promise<TableSnapshot::FoldedColumn> columnMade;
    std::promise<std::vector<PinyinSummary>> pinyinMade;
    preparation->column = columnMade.get_future();
    preparation->pinyin = pinyinMade.get_future();
    preparation->stop = std::make_shared<std::atomic<bool>>(false);
    // The rows the snapshot found, read through a handle of the thread's own on the same file.
    // Another file may have taken the path since the connection opened it (another run of the
    // program writing its working copy there): then the rows would be looked for in the wrong
    // file, and the preparation fails instead, leaving the search to read the connection's own.
    auto work = [path = dataSource_, opened = database_->fileIdentity(), name = snapshot.table->name(),
                 rows = snapshot.rows, index, stop = preparation->stop, columnMade = std::move(columnMade),
                 pinyinMade = std::move(pinyinMade)]() mutable {
        bool columnGiven = false, pinyinGiven = false;
        try {
            const Database database = Database::open(path);
            if (database.fileIdentity() != opened)
                throw StoreError("'" + path + "' is no longer the file the connection opened");
            TableSnapshot::FoldedColumn made = foldColumn(*database.table(name), rows, size_t(index), stop.get());
            // The column is handed over first, so a search need not wait for the summaries;
            // they are made from a copy of its text.
            const std::u16string text = made.text;
            const std::vector<uint32_t> starts = made.starts;
            columnMade.set_value(std::move(made));
            columnGiven = true;
            pinyinMade.set_value(summariesOf(text, starts, stop.get()));
            pinyinGiven = true;
            PinyinMatch::prepareTables();
        } catch (...) {
            if (!columnGiven) columnMade.set_exception(std::current_exception());
            if (!pinyinGiven) pinyinMade.set_exception(std::current_exception());
        }
    };
    try {
        preparation->thread = std::thread(std::move(work));
    } catch (const std::system_error&) {
        return;  // no thread to be had: the first search makes the column itself
    }
    snapshot.preparing.emplace(size_t(index), std::move(preparation));
}

const TableSnapshot& Connection::Snapshot(std::u16string_view table) {
    Open();
    const std::u16string key = foldCase(table);
    auto& slot = snapshots_[key];
    if (!slot) {
        auto snapshot = std::make_unique<TableSnapshot>();
        snapshot->table = database_->table(table);
        snapshot->rows = snapshot->table->scan();
        slot = std::move(snapshot);
    }
    return *slot;
}

void Connection::attach(Query* query) { queries_.push_back(query); }

void Connection::detach(Query* query) { queries_.erase(std::remove(queries_.begin(), queries_.end(), query), queries_.end()); }

}  // namespace orvanta::store
