/*
 * Runs a parsed statement against a connection's table snapshot and serves the result through a
 * cursor. Open picks rows and columns as indexes, so the result holds no field text; FieldText
 * follows the indexes back to the table when asked. The SQL lines and the parameter must be set
 * before Open and survive Close, so a query can be opened again. The row moves go through MoveTo,
 * which keeps the current row in range and tells the listener.
 */
#include "store/query.h"

#include <algorithm>
#include <iterator>

#include "store/jet/jet_text.h"
#include "store/search/like.h"
#include "store/search/pinyin_match.h"
#include "store/search/unit_scan.h"

namespace orvanta::store {

Query::Query(Connection* connection) { SetConnection(connection); }

Query::~Query() {
    if (connection_) connection_->detach(this);
}

void Query::SetConnection(Connection* connection) {
    // Setting the same connection again leaves an open result open. Otherwise Close comes first,
    // since the result points into the old connection's snapshot.
    if (connection == connection_) return;
    Close();
    if (connection_) connection_->detach(this);
    connection_ = connection;
    if (connection_) connection_->attach(this);
}

// Drops the bound parameter as well, so SetParameter has to come after this call.
void Query::ClearSql() {
    sql_.clear();
    parameter_.reset();
}

void Query::AddSql(std::u16string line) { sql_.push_back(std::move(line)); }

std::u16string Query::SqlText() const {
    std::u16string text;
    for (size_t i = 0; i < sql_.size(); ++i) {
        if (i) text += u"\r\n";
        text += sql_[i];
    }
    return text;
}

void Query::SetParameter(std::u16string value) { parameter_ = std::move(value); }

void Query::Open() {
    // An open query is not run again: new SQL or a new parameter takes effect only after Close.
    if (active_) return;
    if (!connection_) throw StoreError("the query has no connection");
    const std::u16string text = SqlText();
    const Statement statement = parseStatement(text);
    if (!statement.likeColumn.empty() && !parameter_)
        throw StoreError("the statement \"" + toUtf8(text) + "\" needs a value for its parameter");

    const TableSnapshot& snapshot = connection_->Snapshot(statement.table);
    const Table& table = *snapshot.table;
    auto columnOf = [&](const std::u16string& name) {
        int index = table.columnIndex(name);
        if (index < 0)
            throw StoreError("table '" + toUtf8(table.name()) + "' has no column '" + toUtf8(name) + "' (statement \"" +
                             toUtf8(text) + "\")");
        return static_cast<size_t>(index);
    };

    std::vector<size_t> fields;
    // A statement that names no columns yields all of the table's, in table order.
    if (statement.columns.empty()) {
        for (size_t c = 0; c < table.columns().size(); ++c) fields.push_back(c);
    } else {
        for (const auto& name : statement.columns) fields.push_back(columnOf(name));
    }

    std::vector<uint32_t> rows;
    const uint32_t total = static_cast<uint32_t>(snapshot.rows.size());
    if (statement.likeColumn.empty()) {
        rows.resize(total);
        for (uint32_t r = 0; r < total; ++r) rows[r] = r;
    } else {
        const LikePattern pattern(*parameter_);
        const auto& column = snapshot.foldedColumn(columnOf(statement.likeColumn));
        const std::u16string_view all(column.text);
        // Row r ends where row r + 1 starts, so starts must hold one entry more than there are
        // rows.
        const auto text = [&](uint32_t r) { return all.substr(column.starts[r], column.starts[r + 1] - column.starts[r]); };
        const std::u16string_view contained = pattern.containedText();
        // A keyword of letters alone also finds the titles whose characters spell it in pinyin;
        // only characters the titles hold are worked out for it.
        const PinyinMatch pinyin(contained, &column.units);
        // The titles that hold the keyword as it is: none where it has a unit no title holds.
        std::vector<uint32_t> holding;
        if (!contained.empty() && column.units.hasAll(contained)) holding = TitlesHolding(all, column.starts, contained);
        // Empty for every pattern other than "%text%", such as one with "_" or a lone "%": each
        // row is then put to the pattern itself.
        if (contained.empty()) {
            for (uint32_t r = 0; r < total; ++r)
                if (pattern.matchesFolded(text(r))) rows.push_back(r);
        } else if (!pinyin.active()) {
            rows = std::move(holding);
        } else {
            // Those that spell it, cheapest test first: the letters their readings hold, from an
            // array of their own; then the rest of the summary; then the match itself.
            column.summarisePinyin();
            const uint64_t needed = pinyin.neededLetters();
            const uint64_t* letters = column.pinyinLetters.data();
            std::vector<uint32_t> spelled;
            for (uint32_t r = 0; r < total; ++r) {
                // Non-zero when the keyword needs a bit that the row's letters lack, which rules
                // the row out without touching its text.
                if ((needed & ~letters[r]) != 0) [[likely]]
                    continue;
                if (pinyin.mayMatch(column.pinyin[r]) && pinyin.matches(text(r))) spelled.push_back(r);
            }
            rows.reserve(holding.size() + spelled.size());
            // Needs both lists ascending; a row in both is taken once: {2, 5} and {3, 5} give {2,
            // 3, 5}.
            std::set_union(holding.begin(), holding.end(), spelled.begin(), spelled.end(), std::back_inserter(rows));
        }
    }

    // The result was built in locals, so a throw before this point leaves the query closed. The
    // listener is told last and can already read the rows.
    snapshot_ = &snapshot;
    fields_ = std::move(fields);
    rows_ = std::move(rows);
    active_ = true;
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    notify(Event::Opened);
}

void Query::Close() {
    if (!active_) return;
    active_ = false;
    snapshot_ = nullptr;
    fields_.clear();
    rows_.clear();
    current_ = -1;
    eof_ = bof_ = true;
    notify(Event::Closed);
}

void Query::requireActive(const char* operation) const {
    if (!active_) throw StoreError(std::string("cannot ") + operation + ": the query is closed");
}

void Query::First() { MoveTo(0); }

// With no rows this passes -1, which MoveTo ignores.
void Query::Last() { MoveTo(RecordCount() - 1); }

void Query::Next() {
    requireActive("move to the next row");
    if (current_ + 1 < RecordCount()) {
        MoveTo(current_ + 1);
    } else {
        eof_ = true;  // stays on the last row, as a static cursor does
    }
}

void Query::Prior() {
    requireActive("move to the previous row");
    if (current_ > 0) {
        MoveTo(current_ - 1);
    } else {
        bof_ = true;
    }
}

void Query::MoveBy(int distance) {
    requireActive("move");
    if (rows_.empty()) return;
    // Widened so that a large distance cannot overflow int.
    const long long target = static_cast<long long>(current_) + distance;
    MoveTo(static_cast<int>(std::clamp<long long>(target, 0, RecordCount() - 1)));
    // Set after MoveTo, which clears both flags. With 5 rows, moving 4 on from row 3 aims at 7,
    // stops at row 4 and sets eof_.
    if (target >= RecordCount()) eof_ = true;
    if (target < 0) bof_ = true;
}

void Query::MoveTo(int row) {
    requireActive("move");
    if (rows_.empty()) return;
    row = std::clamp(row, 0, RecordCount() - 1);
    const bool moved = row != current_;
    current_ = row;
    // Cleared even when the row stays the same, though Scrolled is sent only for a change.
    eof_ = bof_ = false;
    if (moved) notify(Event::Scrolled);
}

std::u16string Query::FieldName(int field) const {
    requireActive("read a field name");
    return snapshot_->table->columns().at(fields_.at(static_cast<size_t>(field))).name;
}

std::u16string Query::FieldText(int field) const { return FieldText(current_, field); }

std::u16string Query::FieldText(int row, int field) const {
    requireActive("read a field");
    // Checked before the row: a bad field throws even where there is no row, and a negative one
    // becomes a huge index that at() rejects.
    const size_t column = fields_.at(static_cast<size_t>(field));
    if (row < 0 || row >= RecordCount()) return {};
    return snapshot_->table->text(snapshot_->rows[rows_[static_cast<size_t>(row)]], column);
}

}  // namespace orvanta::store
