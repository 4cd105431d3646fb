#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "store/jet/table.h"
#include "tools/jet-export/text_output.h"

// Rows of a table as JSON lines, one object per row, keys in column order, values mapped as
// mdb-reader maps them: numbers as JSON numbers, Currency/Numeric and GUID as strings, dates as
// ISO-8601 UTC strings with milliseconds, binary and OLE as {"hex": "..."}, NULL as null.
class RowJsonWriter {
public:
    explicit RowJsonWriter(const orvanta::store::Table& table);
    // Throws StoreError for a damaged row or value.
    void write(const orvanta::store::RowLocation& row, TextOutput& out);

private:
    const orvanta::store::Table& table_;
    std::vector<std::string> keys_;  // each column's name as a JSON string and a colon
    std::u16string text_;            // scratch for compressed text
    std::vector<uint8_t> chain_;     // scratch for long values gathered from a chain
};

// As JSON.stringify writes a string.
void appendJsonString(TextOutput& out, std::u16string_view text);
