/*
 * Runs a parsed statement over a table snapshot and moves a cursor through the rows found. Open
 * resolves the columns, collects the matching row indexes in local vectors and stores them in the
 * members at the end, so an exception on the way leaves the query closed. The cursor methods then
 * work on rows_ through MoveTo, which keeps current_ in range, and FieldText follows a row index
 * back to the snapshot, which therefore has to outlive the open result.
 */
#include "store/query.h"

#include <algorithm>

#include "store/jet/jet_text.h"
#include "store/like.h"
#include "store/pinyin_match.h"

namespace orvanta::store {
namespace {

// Whether each title, taken in order, holds a text: one search through the whole column finds
// the next occurrence, instead of a search of every title of its own. An occurrence that runs
// from one title into the next belongs to neither.
class Occurrences {
public:
    // An empty text is never looked for: a pattern without one is matched title by title.
    Occurrences(std::u16string_view all, std::u16string_view text)
        : all_(all), text_(text), next_(text.empty() ? kNone : find(0)) {}

    // Titles must be asked for in the column's order.
    bool within(size_t start, size_t end) {
        // The last occurrence found is kept between calls and searched for again only once it lies
        // behind this title. kNone is the largest size_t, so after the last occurrence no further
        // search runs.
        if (next_ < start) next_ = find(start);
        // Passes over occurrences that cross the title's end. With "ab" sought in the titles "xa"
        // (0 to 2) and "bab" (2 to 5), the first hit at 1 would end at 3, so the first title
        // fails; the next hit at 3 ends at 5 and belongs to the second.
        for (; next_ < end; next_ = find(next_ + 1))
            if (next_ + text_.size() <= end) return true;
        return false;
    }

private:
    static constexpr size_t kNone = std::u16string_view::npos;

    // The next occurrence at or after `from`. Its first unit is looked for 16 units at a time,
    // a loop without an early exit that the compiler turns into vector compares.
    size_t find(size_t from) const {
        const char16_t first = text_.front();
        const char16_t* units = all_.data();
        const size_t size = all_.size();
        while (from + text_.size() <= size) {
            size_t at = from;
            for (; at + 16 <= size; at += 16) {
                bool any = false;
                for (size_t k = 0; k < 16; ++k) any |= units[at + k] == first;
                if (any) break;
            }
            // Finds the exact unit in the block that stopped the loop above, or goes through the
            // last units, fewer than 16.
            for (; at < size && units[at] != first; ++at) {
            }
            // A later start would leave even less room for the text, so the search can end here.
            if (at + text_.size() > size) return kNone;
            if (all_.compare(at, text_.size(), text_) == 0) return at;
            from = at + 1;
        }
        return kNone;
    }

    std::u16string_view all_, text_;
    size_t next_;
};

}  // namespace

Query::Query(Connection* connection) { SetConnection(connection); }

Query::~Query() {
    if (connection_) connection_->detach(this);
}

void Query::SetConnection(Connection* connection) {
    if (connection == connection_) return;
    // Closing comes first because snapshot_ points to data obtained from the old connection.
    Close();
    if (connection_) connection_->detach(this);
    connection_ = connection;
    if (connection_) connection_->attach(this);
}

// The parameter goes with the text, so SetParameter has to follow ClearSql. A result already open
// stays as it is.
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
    // Opening an open query does nothing; new text or a new parameter takes effect after Close.
    if (active_) return;
    if (!connection_) throw StoreError("the query has no connection");
    const std::u16string text = SqlText();
    const Statement statement = parseStatement(text);
    // Only a parameter never set is refused; an empty one passes.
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
    // No listed columns stands for "*": every table column, in table order.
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
        // A keyword of letters alone also finds the titles whose characters spell it in pinyin.
        const PinyinMatch pinyin(pattern.containedText());
        const auto& column = snapshot.foldedColumn(columnOf(statement.likeColumn));
        const std::u16string_view all(column.text);
        // A title ends where the next one starts, so `starts` needs one entry more than there are
        // rows.
        const auto text = [&](uint32_t r) { return all.substr(column.starts[r], column.starts[r + 1] - column.starts[r]); };
        // Has to come before the loop, which reads column.pinyin for each row tested.
        if (pinyin.active()) column.summarisePinyin();
        const std::u16string_view contained = pattern.containedText();
        Occurrences occurrences(all, contained);
        for (uint32_t r = 0; r < total; ++r) {
            // Rows are visited in ascending order, as Occurrences::within requires.
            const bool found = contained.empty() ? pattern.matchesFolded(text(r))
                                                 : occurrences.within(column.starts[r], column.starts[r + 1]);
            // The cheap tests come first: mayMatch can let through a title that does not match,
            // and matches then decides.
            if (found || (pinyin.active() && pinyin.mayMatch(column.pinyin[r]) && pinyin.matches(text(r))))
                rows.push_back(r);
        }
    }

    snapshot_ = &snapshot;
    fields_ = std::move(fields);
    rows_ = std::move(rows);
    active_ = true;
    // A result with rows starts on row 0 with Bof true and Eof false; an empty one has row -1 and
    // both true.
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
    // Told last, so a listener already sees the query closed and empty.
    notify(Event::Closed);
}

void Query::requireActive(const char* operation) const {
    if (!active_) throw StoreError(std::string("cannot ") + operation + ": the query is closed");
}

void Query::First() { MoveTo(0); }

// Without rows this asks for -1, which MoveTo ignores.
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
    // The wider type keeps a large distance from overflowing. With 10 rows, row 7 and a distance
    // of 5, the target is 12: the cursor goes to row 9 and Eof becomes true.
    const long long target = static_cast<long long>(current_) + distance;
    MoveTo(static_cast<int>(std::clamp<long long>(target, 0, RecordCount() - 1)));
    // The flags are set after MoveTo because it clears both.
    if (target >= RecordCount()) eof_ = true;
    if (target < 0) bof_ = true;
}

void Query::MoveTo(int row) {
    requireActive("move");
    if (rows_.empty()) return;
    row = std::clamp(row, 0, RecordCount() - 1);
    // A move to the row already current still clears Eof and Bof but tells the listener nothing.
    const bool moved = row != current_;
    current_ = row;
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
    // The field is checked before the row: a bad field number throws from at(), a negative one too
    // as it becomes huge when cast, while a row out of range gives an empty text.
    const size_t column = fields_.at(static_cast<size_t>(field));
    if (row < 0 || row >= RecordCount()) return {};
    return snapshot_->table->text(snapshot_->rows[rows_[static_cast<size_t>(row)]], column);
}

}  // namespace orvanta::store
