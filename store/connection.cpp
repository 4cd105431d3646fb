#include "store/connection.h"

#include <algorithm>
#include <system_error>

#include "store/jet/case_folding.h"
#include "store/jet/jet_text.h"
#include "store/query.h"
#include "store/text_folding.h"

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
    }
    f.starts.push_back(static_cast<uint32_t>(f.text.size()));
    f.text.shrink_to_fit();
    return f;
}

bool sameRows(const std::vector<RowLocation>& a, const std::vector<RowLocation>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const RowLocation& x, const RowLocation& y) {
        return x.page == y.page && x.start == y.start && x.end == y.end;
    });
}

}  // namespace

void TableSnapshot::FoldedColumn::summarisePinyin() const {
    if (!pinyin.empty() || starts.size() < 2) return;
    const std::u16string_view all(text);
    pinyin.reserve(starts.size() - 1);
    for (size_t r = 0; r + 1 < starts.size(); ++r)
        pinyin.push_back(PinyinMatch::summaryOf(all.substr(starts[r], starts[r + 1] - starts[r])));
}

const TableSnapshot::FoldedColumn& TableSnapshot::foldedColumn(size_t column) const {
    auto it = folded.find(column);
    if (it != folded.end()) return it->second;
    if (auto p = preparing.find(column); p != preparing.end()) {
        std::future<Prepared> ready = std::move(p->second);
        preparing.erase(p);
        // A preparation that failed, was stopped or read other rows is not used: the column is
        // then made here, where a failure reaches the caller as any failing search does.
        try {
            Prepared prepared = ready.get();
            if (sameRows(prepared.rows, rows) && prepared.column.starts.size() == rows.size() + 1)
                return folded.emplace(column, std::move(prepared.column)).first->second;
        } catch (const std::exception&) {
        }
    }
    return folded.emplace(column, foldColumn(*table, rows, column)).first->second;
}

Connection::~Connection() {
    Close();
    for (Query* q : queries_) q->connection_ = nullptr;
}

void Connection::SetConnectionString(std::string text) {
    if (Connected()) throw StoreError("the connection string cannot change while the connection is open");
    connectionString_ = std::move(text);
}

void Connection::Open() {
    if (Connected()) return;
    dataSource_ = dataSourceOf(connectionString_);
    database_.emplace(Database::open(dataSource_));
    stopPreparing_ = std::make_shared<std::atomic<bool>>(false);
}

void Connection::Close() {
    for (Query* q : queries_) q->Close();
    // A preparation still running is told to stop, and waited for when its snapshot goes.
    if (stopPreparing_) stopPreparing_->store(true);
    snapshots_.clear();
    database_.reset();
}

void Connection::PrepareSearch(std::u16string_view table, std::u16string_view column) {
    const TableSnapshot& snapshot = Snapshot(table);
    const int index = snapshot.table->columnIndex(std::u16string(column));
    if (index < 0) return;  // the search itself names the missing column
    if (snapshot.folded.count(size_t(index)) || snapshot.preparing.count(size_t(index))) return;
    std::future<TableSnapshot::Prepared> preparation;
    try {
        preparation = std::async(std::launch::async, [path = dataSource_, name = snapshot.table->name(), index,
                                        stop = stopPreparing_]() -> TableSnapshot::Prepared {
            const Database database = Database::open(path);
            const auto table = database.table(name);
            TableSnapshot::Prepared prepared;
            prepared.rows = table->scan();
            prepared.column = foldColumn(*table, prepared.rows, size_t(index), stop.get());
            if (!stop->load()) prepared.column.summarisePinyin();
            return prepared;
        });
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
