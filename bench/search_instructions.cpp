// One warm title search, and the floor it is measured against, for callgrind to count:
//   search-instructions FILE KEYWORD search|floor|pass
// The connection is opened, the titles folded and summed up in pinyin, and the search run once;
// then MeasuredSearch runs it again, or MeasuredFloor makes one pass over the folded titles with
// the scan the search uses (SSE2 on x86-64, 16 units a step), looking for a unit no title holds,
// or MeasuredPlainPass the plainest SSE2 pass (8 units a step), the floor the targets name.
// bench/run counts the instructions inside one function (valgrind --tool=callgrind --toggle-collect).
#include <cstdio>
#include <cstring>
#include <string>

#include "store/connection.h"
#include "store/entry_statements.h"
#include "store/jet/jet_text.h"
#include "store/query.h"
#include "store/search/unit_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace orvanta::store;

namespace {

int search(Query& query, const std::u16string& pattern) {
    query.Close();
    query.ClearSql();
    query.AddSql(kTitleSearch);
    query.SetParameter(pattern);
    query.Open();
    return query.RecordCount();
}

}  // namespace

// Only what runs inside these two is counted: the warm-up calls search() directly.
extern "C" {
__attribute__((noinline)) int MeasuredSearch(Query& query, const std::u16string& pattern) { return search(query, pattern); }

__attribute__((noinline)) size_t MeasuredFloor(std::u16string_view titles) { return FindUnit(titles, 0, u'\uFFFF'); }

// The pass the targets are set against: one compare of 8 units a step (SSE2), nothing else.
__attribute__((noinline)) size_t MeasuredPlainPass(std::u16string_view titles) {
    size_t hits = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(0xFFFF));
    size_t at = 0;
    for (; at + 8 <= titles.size(); at += 8)
        hits += _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(titles.data() + at)), wanted)) != 0;
    for (; at < titles.size(); ++at) hits += titles[at] == u'\uFFFF';
#else
    for (char16_t unit : titles) hits += unit == u'\uFFFF';
#endif
    return hits;
}
}

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: search-instructions FILE KEYWORD search|floor\n");
        return 2;
    }
    Connection connection;
    connection.SetConnectionString(jetConnectionString(argv[1]));
    Query query(&connection);
    const std::u16string pattern = u"%" + fromUtf8(argv[2]) + u"%";
    const int rows = search(query, pattern);  // warm: folded titles, pinyin summaries
    const TableSnapshot& snapshot = connection.Snapshot(u"data");
    const std::u16string_view titles = snapshot.foldedColumn(static_cast<size_t>(snapshot.table->columnIndex(u"标题"))).text;
    if (std::strcmp(argv[3], "floor") == 0) {
        std::printf("%zu units, %zu\n", titles.size(), MeasuredFloor(titles));
    } else if (std::strcmp(argv[3], "pass") == 0) {
        std::printf("%zu units, %zu\n", titles.size(), MeasuredPlainPass(titles));
    } else {
        std::printf("%d rows, %d\n", rows, MeasuredSearch(query, pattern));
    }
    return 0;
}
