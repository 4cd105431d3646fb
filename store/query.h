#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "store/connection.h"
#include "store/statement.h"

namespace orvanta::store {

// The stand-in for an ADO query with a static client-side cursor. Its text is a list of lines;
// opening runs it on the connection (opening that first) and keeps the result as row references
// into the connection's table snapshot. One current row moves with First/Next/Prior/MoveBy.
class Query {
public:
    enum class Event { Opened, Closed, Scrolled };

    explicit Query(Connection* connection = nullptr);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void SetConnection(Connection* connection);

    void ClearSql();
    void AddSql(std::u16string line);
    std::u16string SqlText() const;  // the lines joined by line breaks
    // The one bound text parameter of the LIKE clause.
    void SetParameter(std::u16string value);

    void Open();
    void Close();
    bool Active() const { return active_; }

    int RecordCount() const { return static_cast<int>(rows_.size()); }
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int RecNo() const { return current_; }  // 0-based; -1 when there is no row

    void First();
    void Last();
    void Next();
    void Prior();
    void MoveBy(int distance);
    void MoveTo(int row);

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    std::u16string FieldName(int field) const;
    // Display text of a field of the current row; empty texts when there is no row.
    std::u16string FieldText(int field) const;
    // The same for any row of the result, without moving the cursor.
    std::u16string FieldText(int row, int field) const;

    // Told after the query opens, closes or its current row moves.
    void SetListener(std::function<void(Event)> listener) { listener_ = std::move(listener); }

private:
    friend class Connection;
    void notify(Event e) {
        if (listener_) listener_(e);
    }
    void requireActive(const char* operation) const;

    Connection* connection_ = nullptr;
    std::vector<std::u16string> sql_;
    std::optional<std::u16string> parameter_;

    bool active_ = false;
    const TableSnapshot* snapshot_ = nullptr;
    std::vector<size_t> fields_;      // column index in the table, per result field
    std::vector<uint32_t> rows_;      // index into the snapshot's rows, per result row
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    std::function<void(Event)> listener_;
};

}  // namespace orvanta::store
