/*
 * Builds databases with the writer and checks them in two ways: by reading them back through
 * Database, and by examining pages directly for free space, row offsets and index keys. Most tests
 * work in memory; the one about files also checks what is left on disk after a failed write. The
 * direct checks matter because a mistake shared by writer and reader would pass a round trip
 * unnoticed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "store/jet/data_page.h"
#include "store/jet/database.h"
#include "store/jet/jet_file.h"
#include "store/jet/jet_header.h"
#include "store/jet/jet_text.h"
#include "store/jet/store_error.h"
#include "test_support.h"
#include "writer_cases.h"

using namespace orvanta::store;
using namespace orvanta::store::testing;

namespace {

class WriterRoundTrip : public ::testing::TestWithParam<WriterCase> {};

TEST_P(WriterRoundTrip, ReadsBackIdentically) {
    const WriterCase& c = GetParam();
    Database db = Database::fromBytes(buildEntryDatabase(c.entries));
    ASSERT_EQ(db.tableNames(), std::vector<std::u16string>{u"data"});
    auto table = db.table(u"data");
    auto rows = table->scan();
    // A differing count has to stop the test here, since the loop below indexes entries by row
    // position.
    ASSERT_EQ(rows.size(), c.entries.size());
    EXPECT_EQ(table->definition().rowCount, c.entries.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // Row i is compared with entry i, so rows must come back in the order given, even where
        // the numbers are not sorted.
        const Entry& e = c.entries[i];
        EXPECT_EQ(table->value(rows[i], 0).integer, e.number);
        Value title = table->value(rows[i], 1), body = table->value(rows[i], 2);
        // NULL is compared in both directions before any text, so an empty title that came back as
        // NULL would fail here.
        EXPECT_EQ(title.isNull(), !e.title);
        EXPECT_EQ(body.isNull(), !e.body);
        if (e.title) {
            EXPECT_EQ(title.text, *e.title) << "row " << i;
        }
        if (e.body) {
            EXPECT_EQ(body.text, *e.body) << "row " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WriterRoundTrip, ::testing::ValuesIn(writerCases()),
                         [](const auto& info) { return info.param.name; });

TEST(Writer, DescribesTheTableAsTheEngineExpects) {
    Database db = Database::fromBytes(buildEntryDatabase(rows(300)));
    auto table = db.table(u"data");
    const auto& def = table->definition();
    ASSERT_EQ(def.columns.size(), 3u);
    EXPECT_EQ(def.columns[0].name, u"编号");
    EXPECT_EQ(def.columns[0].type, ColumnType::Long);
    EXPECT_TRUE(def.columns[0].flags & kColumnAutoNumber);
    EXPECT_EQ(def.columns[1].type, ColumnType::Text);
    // The length is in bytes: 255 characters of two bytes each.
    EXPECT_EQ(def.columns[1].length, 510);
    EXPECT_EQ(def.columns[2].type, ColumnType::Memo);
    // The rows are numbered 1 to 300, so the stored value is the last number used, not the next
    // one to hand out.
    EXPECT_EQ(def.autoNumber, 300u);
}

// Worked out from the Jet 4 data page as documented, not with the reader: byte 0 the page type
// (1), bytes 2-3 the free space, 4-7 the owning table definition, 12-13 the row count, then a
// 2-byte offset per row (low 13 bits) from 14 on; rows are stored from the page's end downwards,
// so the free space lies between the offset table and the lowest row.
TEST(Writer, PacksAtMost255RowsPerPageWithExactFreeSpace) {
    const auto bytes = buildEntryDatabase(rows(600));
    const auto u16 = [&](size_t at) { return static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8); };
    const auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    // The reader is used just to learn which page holds the table's definition; the checks below
    // work on the raw bytes.
    const uint32_t entryDefinition = static_cast<uint32_t>(Database::fromBytes(bytes).table(u"data")->definition().page);
    size_t rowsSeen = 0, pagesSeen = 0;
    for (size_t at = 0; at < bytes.size(); at += 4096) {
        // Data pages that belong to another table also have type 1, so the owner has to match too.
        if (bytes[at] != 0x01 || u32(at + 4) != entryDefinition) continue;
        const unsigned rowCount = u16(at + 12);
        ASSERT_GE(rowCount, 1u) << "page " << at / 4096;
        ASSERT_LE(rowCount, 255u) << "page " << at / 4096;
        // The first row ends at the page's end, and each later row ends where the one before it
        // starts. Tracking the lowest start so far therefore gives every row's length without
        // reading the row.
        unsigned lowest = 4096, stored = 0;
        for (unsigned r = 0; r < rowCount; ++r) {
            // The top three bits of the offset entry are not part of the position and have to be
            // masked off.
            const unsigned start = u16(at + 14 + 2 * r) & 0x1FFF;
            ASSERT_LT(start, lowest) << "page " << at / 4096 << " row " << r;  // each row below the one before
            stored += lowest - start;
            lowest = start;
        }
        // A full page of 255 rows has its offset table end at 14 + 510 = 524.
        const unsigned offsetTableEnd = 14 + 2 * rowCount;
        EXPECT_EQ(u16(at + 2), lowest - offsetTableEnd) << "page " << at / 4096;
        EXPECT_EQ(u16(at + 2) + offsetTableEnd + stored, 4096u) << "page " << at / 4096;
        rowsSeen += rowCount;
        ++pagesSeen;
    }
    EXPECT_EQ(rowsSeen, 600u);
    EXPECT_GE(pagesSeen, 3u);  // 600 rows need three pages at 255 a page
}

TEST(Writer, BuildsAPrimaryKeyInKeyOrder) {
    std::vector<Entry> entries;
    // 7919 shares no factor with 1000, so the remainders run through 0 to 999 once each in
    // scrambled order: i = 1 gives 419, i = 2 gives 338. The keys are thus distinct, cover -500 to
    // 499 and arrive unsorted.
    for (int i = 0; i < 1000; ++i) entries.push_back({(i * 7919) % 1000 - 500, u"t", u"b"});
    auto bytes = buildEntryDatabase(entries);
    auto file = JetFile::fromBytes(bytes);
    // Walk the leaves left to right: keys come out ascending, one per row.
    std::vector<int32_t> keys;
    for (uint32_t p = 0; p < file->pageCount(); ++p) {
        ByteView page = file->page(p);
        // A leaf with no previous page starts a chain. The walk follows that chain alone and then
        // stops, so the test needs the first one found to be the primary key's.
        if (page.u8(page::kType) != kIndexLeafPage || page.u32(index::kPreviousPage) != 0) continue;  // the first leaf
        for (uint32_t leaf = p; leaf != 0; leaf = file->page(leaf).u32(index::kNextPage)) {
            ByteView l = file->page(leaf);
            // Free space sits at the end of the page, so the page size minus it marks the end of
            // the entries, and an entry is read when it fits whole before that point.
            for (size_t at = index::kEntriesStart; at + index::kLeafEntrySize <= kPageSize - l.u16(page::kFreeSpace);
                 at += index::kLeafEntrySize) {
                ASSERT_EQ(l.u8(at), 0x7F);
                // Keys are stored high byte first with the sign bit flipped, which makes byte
                // order agree with numeric order. -500 is FFFFFE0C and is stored as 7F FF FE 0C,
                // ahead of 419 as 80 00 01 A3. The XOR undoes the flip.
                uint32_t k = (uint32_t(l.u8(at + 1)) << 24) | (l.u8(at + 2) << 16) | (l.u8(at + 3) << 8) | l.u8(at + 4);
                keys.push_back(static_cast<int32_t>(k ^ 0x80000000u));
            }
        }
        break;
    }
    ASSERT_EQ(keys.size(), 1000u);
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(keys.front(), -500);
}

TEST(Writer, RefusesWhatTheFormatCannotHoldNamingTheEntry) {
    const struct {
        const char* name;
        std::vector<Entry> entries;
        const char* message;
    } cases[] = {
        {"title too long", {{1, u"a", u"b"}, {42, std::u16string(256, u'题'), u"b"}}, "entry 42: the title has 256"},
        {"number used twice", {{3, u"a", u"b"}, {3, u"c", u"d"}}, "entry 3: the number is used twice"},
        {"feff before a zero low byte", {{9, u"\ufeff一", u"b"}}, "entry 9: the title starts with U+FEFF"},
    };
    for (const auto& c : cases) {
        try {
            buildEntryDatabase(c.entries);
            ADD_FAILURE() << c.name << ": written";
        } catch (const StoreError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(Writer, FileAppearsWholeOrNotAtAll) {
    namespace fs = std::filesystem;
    const fs::path dir = temporaryFolder("orvanta-writer-");
    // The folder's name stays the same within a process, so a repeated run could find old files in
    // it, and the count of directory entries below needs an empty start.
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto path = (dir / "c.mdb").string();
    writeEntryDatabase(path, rows(10));
    const auto first = readBytes(path);
    EXPECT_EQ(Database::open(path).table(u"data")->scan().size(), 10u);

    // A failing write leaves the earlier file and no temporary behind.
    EXPECT_THROW(writeEntryDatabase(path, {{1, std::u16string(300, u'x'), u"b"}}), StoreError);
    EXPECT_EQ(readBytes(path), first);
    // The parent folder does not exist, and the writer is expected to fail and not create it. The
    // count that follows would also reveal a new folder.
    EXPECT_THROW(writeEntryDatabase((dir / "missing" / "c.mdb").string(), rows(1)), StoreError);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

TEST(Writer, LargeCollectionsUseReferenceMaps) {
    // 100 000 rows need more than the 512 pages one inline map covers.
    auto bytes = buildEntryDatabase(rows(100000));
    Database db = Database::fromBytes(std::move(bytes));
    auto table = db.table(u"data");
    auto scanned = table->scan();
    ASSERT_EQ(scanned.size(), 100000u);
    // The last row is checked by content, so the scan has to reach the final page with the order
    // intact.
    EXPECT_EQ(table->text(scanned.back(), 1), u"标题100000");
}

}  // namespace
