/*
 * Supplies named lists of entries for parameterized writer tests, built by small helpers that
 * repeat a character or number the rows. The functions are inline so that several test sources can
 * include the header. In an entry, nullopt stands for NULL and u"" for an empty text that is
 * present, and the two must stay distinct.
 */
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "store/jet/jet_writer.h"

namespace orvanta::store::testing {

// Databases that stress the writer where the format has limits: page fill, inline and
// long-value memos, title length, characters outside the BMP, the U+FEFF header clash, NULLs.
struct WriterCase {
    // Also serves as the GoogleTest case name, so letters, digits and underscores are the limit.
    std::string name;
    std::vector<Entry> entries;
};

inline void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

inline std::u16string repeated(const std::u16string& unit, size_t count) {
    std::u16string s;
    s.reserve(unit.size() * count);
    for (size_t i = 0; i < count; ++i) s += unit;
    return s;
}

inline std::vector<Entry> rows(int count) {
    std::vector<Entry> entries;
    for (int i = 1; i <= count; ++i) {
        std::u16string n;
        // Decimal digits are ASCII, so widening each char gives the right UTF-16 unit.
        for (char c : std::to_string(i)) n.push_back(static_cast<char16_t>(c));
        entries.push_back({i, u"标题" + n, u"正文<BR>&nbsp;&nbsp;" + n});
    }
    return entries;
}

// 月 takes one two-byte unit and lies outside Latin-1, so compression cannot shrink it and the byte
// length is exactly twice the count: 32 gives 64 bytes, 2038 gives 4076.
inline std::vector<Entry> memo(size_t cjkCharacters) { return {{1, u"memo", repeated(u"月", cjkCharacters)}}; }

inline std::vector<WriterCase> writerCases() {
    return {
        {"empty", {}},
        {"rows_255", rows(255)},
        {"rows_256", rows(256)},
        {"rows_2000", rows(2000)},
        {"title_255", {{7, repeated(u"题", 255), u"body"}}},
        {"memo_0", memo(0)},
        {"memo_32_inline_64_bytes", memo(32)},
        {"memo_33_single_row", memo(33)},
        {"memo_64", memo(64)},
        {"memo_65", memo(65)},
        {"memo_2038_single_row_4076_bytes", memo(2038)},
        {"memo_2039_chain", memo(2039)},
        {"memo_4076", memo(4076)},
        {"memo_4077", memo(4077)},
        {"memo_100000", memo(100000)},
        {"memo_latin1_compressed", {{1, u"latin", repeated(u"abc ", 200)}}},
        {"surrogate_pairs", {{1, u"𠀋𠀌 title", u"body 𠀋 with 😀"}}},
        {"title_starts_with_feff", {{1, u"\ufeffheading", u"\ufeffbody text"}, {2, u"\ufeff", u"x"}}},
        {"null_title_and_body", {{1, std::nullopt, std::nullopt}, {2, u"", u""}, {3, u"t", std::nullopt}}},
        {"numbers_unordered_and_negative", {{5, u"five", u"5"}, {-3, u"minus three", u"-3"}, {2147483647, u"max", u"m"}}},
    };
}

}  // namespace orvanta::store::testing
