#include "store/connection.h"

#include <algorithm>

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

const TableSnapshot::FoldedColumn& TableSnapshot::foldedColumn(size_t column) const {
    auto it = folded.find(column);
    if (it != folded.end()) return it->second;
    FoldedColumn f;
    f.starts.reserve(rows.size() + 1);
    std::u16string scratch;
    for (const RowLocation& row : rows) {
        f.starts.push_back(static_cast<uint32_t>(f.text.size()));
        foldForMatchingInto(table->text(row, column), scratch);
        f.text += scratch;
    }
    f.starts.push_back(static_cast<uint32_t>(f.text.size()));
    f.text.shrink_to_fit();
    return folded.emplace(column, std::move(f)).first->second;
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
    database_.emplace(Database::open(dataSourceOf(connectionString_)));
}

void Connection::Close() {
    for (Query* q : queries_) q->Close();
    snapshots_.clear();
    database_.reset();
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
