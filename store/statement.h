#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanta::store {

// The statements the store runs:
//   SELECT * FROM table
//   SELECT col, col, ... FROM table
//   SELECT ... FROM table WHERE col LIKE ?      (or a named parameter, :name)
// Keywords ignore letter case; identifiers may be bracketed. The LIKE pattern is always a bound
// parameter: a literal in the statement text is refused, so user text never becomes SQL.
struct Statement {
    std::u16string table;
    std::vector<std::u16string> columns;  // empty for "*"
    std::u16string likeColumn;            // empty without a WHERE clause
    std::u16string parameterName;         // "?" or the name after ":"
};

Statement parseStatement(std::u16string_view text);

}  // namespace orvanta::store
