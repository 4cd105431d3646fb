/*
 * Opens Jet databases and compares what the reader returns with known contents. The header tests
 * build a small file in memory, damage it and expect a StoreError. The catalog and row tests open
 * files made beforehand through REQUIRE_FIXTURE, which ends the test when the file is absent, then
 * go from Database to table to scan and read values by row and column position.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "store/jet/database.h"
#include "store/jet/jet_header.h"
#include "store/jet/jet_text.h"
#include "store/jet/store_error.h"
#include "test_support.h"

using namespace orvanta::store;
using namespace orvanta::store::testing;

namespace {

// Keeps scan order, so two results can be compared element by element as well as searched.
std::vector<std::u16string> columnTexts(const Table& table, size_t column) {
    std::vector<std::u16string> out;
    for (const auto& row : table.scan()) out.push_back(table.text(row, column));
    return out;
}

// Header checks, on a good writer-made file changed in one place each.
struct HeaderCase {
    // Becomes the test's name in GoogleTest, so it has to be unique and made of ASCII letters,
    // digits and underscores.
    const char* name;
    // Counted from the start of the file, also for bytes in the masked region.
    size_t offset;
    std::vector<uint8_t> bytes;
    bool maskedRegion;  // the bytes go under the header's RC4 mask
    // Matched as a substring of the exception's text, so a case may give just the telling part.
    const char* message;
};

// GoogleTest finds this by argument lookup and prints the case name on failure; without it the
// struct would be dumped as raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class HeaderRefusal : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderRefusal, NamesWhatWasFound) {
    const auto& c = GetParam();
    std::vector<uint8_t> bytes = buildEntryDatabase(numberedEntries(3));
    for (size_t i = 0; i < c.bytes.size(); ++i) {
        uint8_t b = c.bytes[i];
        // The mask is an XOR stream that starts at kMaskStart, hence the shifted index. XORing the
        // wanted byte here means the reader gets that byte back when it removes the mask.
        if (c.maskedRegion) b ^= headerKeystream()[c.offset + i - header::kMaskStart];
        bytes[c.offset + i] = b;
    }
    // Exceptions of another type are not caught here, so they fail the test as well.
    try {
        Database::fromBytes(bytes);
        FAIL() << "opened";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
}

// The Encoded case stores 12 34 00 00, which reads in little-endian order as 0x3412, the 13330 in
// its message. AceSignature replaces just the signature text; the version byte stays as the writer
// left it, so its message reports 0x01.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderRefusal,
    ::testing::Values(
        HeaderCase{"Jet3", 0x14, {0}, false, "the database is a Jet 3 (Access 97) database; only Jet 4 (Access 2000-2003) files are read"},
        HeaderCase{"Ace12", 0x14, {2}, false, "the database is an ACE 12 (Access 2007) database; only Jet 4"},
        HeaderCase{"Ace16", 0x14, {5}, false, "the database is an ACE 16 (Access 2016) database; only Jet 4"},
        HeaderCase{"UnknownVersion", 0x14, {7}, false, "the database is a Jet database of unknown version (version byte 0x07); only Jet 4"},
        HeaderCase{"AceSignature", 4, {'S', 't', 'a', 'n', 'd', 'a', 'r', 'd', ' ', 'A', 'C', 'E'}, false,
                   "the database is an ACE database of unknown version (version byte 0x01); only Jet 4"},
        HeaderCase{"NotJet", 4, {'N', 'o', 't', ' ', 'a', ' ', 'd', 'b'}, false,
                   "the database is not a Jet database: it lacks the \"Standard Jet DB\" signature"},
        HeaderCase{"Encoded", header::kDatabaseKey, {0x12, 0x34, 0, 0}, true,
                   "the database is encoded (database key 13330), and encoded files are not read"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Header, RefusesShortAndPartialFiles) {
    std::vector<uint8_t> bytes = buildEntryDatabase(numberedEntries(3));
    // One hundred bytes end inside the first page. The next check drops the last 100 bytes
    // instead, which leaves a final page that is incomplete.
    EXPECT_THROW(Database::fromBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100)), StoreError);
    EXPECT_THROW(Database::fromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end() - 100)), StoreError);
    EXPECT_THROW(Database::open("/nonexistent/orvanta.mdb"), StoreError);
}

TEST(Catalog, ListsOnlyUserTables) {
    REQUIRE_FIXTURE(unicode, "testUnicodeCompV2003.mdb");
    // The hidden f_..._Data table (flags 0x800A0000) and every MSys table stay out.
    EXPECT_EQ(Database::open(unicode).tableNames(), std::vector<std::u16string>{u"Table"});
    // A missing fixture ends the test at this point, so the checks above have run by then and the
    // ones below have not.
    REQUIRE_FIXTURE(adox, "adox_jet4.mdb");
    EXPECT_TRUE(Database::open(adox).tableNames().empty());
    REQUIRE_FIXTURE(empty, "empty.mdb");
    EXPECT_TRUE(Database::open(empty).tableNames().empty());
}

TEST(Catalog, FindsTablesIgnoringCaseAndNamesMissingOnes) {
    REQUIRE_FIXTURE(path, "delTestV2000.mdb");
    Database db = Database::open(path);
    // The lookup ignores case, but the table reports its name as the catalog spells it.
    EXPECT_EQ(db.table(u"TABLE")->name(), u"Table");
    try {
        db.table(u"nope");
        FAIL();
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("no table 'nope'"), std::string::npos);
    }
}

TEST(Rows, CjkTextAndCompressedTextDecode) {
    REQUIRE_FIXTURE(path, "testUnicodeCompV2003.mdb");
    // The Database is a temporary that is gone after this statement, so the scan below relies on
    // the table keeping what it reads from.
    auto table = Database::open(path).table(u"Table");
    auto texts = columnTexts(*table, static_cast<size_t>(table->columnIndex(u"Unicode")));
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_NE(std::find(texts.begin(), texts.end(), u"漢字仮名交じり文"), texts.end());
}

TEST(Rows, OverflowRowsComeBackAtTheirOriginalSlot) {
    REQUIRE_FIXTURE(path, "overflowTestV2000.mdb");
    auto table = Database::open(path).table(u"Table1");
    std::vector<std::string> order;
    for (const auto& row : table->scan()) {
        // Every row holds at least one "rowNcolM" value; its N names the row.
        for (size_t c = 0; c < table->columns().size(); ++c) {
            std::string t = toUtf8(table->text(row, c));
            if (!t.empty()) {
                // Four characters hold "row" and one digit, enough for the seven rows here; a
                // tenth row would be cut to "row1". A row with no text at all would add nothing
                // and make the list too short.
                order.push_back(t.substr(0, 4));
                break;
            }
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"row1", "row2", "row3", "row4", "row5", "row6", "row7"}));
}

TEST(Rows, DeletedRowsAndColumnsLeaveGaps) {
    REQUIRE_FIXTURE(deleted, "delTestV2000.mdb");
    EXPECT_EQ(Database::open(deleted).table(u"Table")->scan().size(), 2u);
    REQUIRE_FIXTURE(deletedColumns, "delColTestV2000.mdb");
    auto table = Database::open(deletedColumns).table(u"Table1");
    EXPECT_EQ(table->columns().size(), 4u);
    // Four columns are left while maxColumns still says 6, so column numbers can run past the
    // count of live columns and must not be used as positions in columns().
    EXPECT_EQ(table->definition().maxColumns, 6);
    EXPECT_EQ(table->scan().size(), 2u);
}

TEST(Rows, RowsAcrossPagesAndReferenceUsageMaps) {
    REQUIRE_FIXTURE(manyRows, "compIndexTestV2000.mdb");
    EXPECT_EQ(Database::open(manyRows).table(u"Table1")->scan().size(), 512u);
    REQUIRE_FIXTURE(referenceMap, "functionsV2000.mdb");
    EXPECT_EQ(Database::open(referenceMap).table(u"t_funcs")->scan().size(), 1u);
}

TEST(Rows, LongValuesOfEveryKindAndAContinuedDefinition) {
    REQUIRE_FIXTURE(path, "test2V2000.mdb");
    auto table = Database::open(path).table(u"MSP_PROJECTS");
    EXPECT_EQ(table->columns().size(), 74u);  // the definition runs onto a second page
    auto rows = table->scan();
    ASSERT_EQ(rows.size(), 1u);
    Value chain = table->value(rows[0], static_cast<size_t>(table->columnIndex(u"RESERVED_BINARY_DATA")));
    EXPECT_EQ(chain.kind, Value::Kind::Binary);
    // With 4096-byte pages, 22970 bytes need at least six of them, so the value has to be put
    // together from several pieces.
    EXPECT_EQ(chain.bytes.size(), 22970u);
}

TEST(Rows, ReadFromBytesAsFromAFile) {
    REQUIRE_FIXTURE(path, "compIndexTestV2000.mdb");
    Database fromFile = Database::open(path);
    Database fromBytes = Database::fromBytes(readBytes(path));
    auto a = fromFile.table(u"Table1"), b = fromBytes.table(u"Table1");
    // Both sides go through the same decoding, so a difference here would come from how the bytes
    // were loaded.
    EXPECT_EQ(columnTexts(*a, 1), columnTexts(*b, 1));
}

}  // namespace
