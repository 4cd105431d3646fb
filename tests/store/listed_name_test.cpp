// jet-export's listing of table names: one name a line whatever a name holds, and the listed
// form names the table again.
#include <gtest/gtest.h>

#include "store/jet/database.h"
#include "store/jet/jet_writer.h"
#include "test_support.h"
#include "tools/jet-export/listed_name.h"

using namespace orvanta::store;

namespace {

struct ListedCase {
    const char* label;
    std::u16string name;
    std::string listed;
};

void PrintTo(const ListedCase& c, std::ostream* os) { *os << c.label; }

class ListedTableName : public ::testing::TestWithParam<ListedCase> {};

// The listed form is as expected and stands for the name again; and a database with a table of
// that name lists it so and opens it by the listed form.
TEST_P(ListedTableName, IsOneLineAndNamesTheTableAgain) {
    const ListedCase& c = GetParam();
    EXPECT_EQ(listedTableName(c.name), c.listed);
    EXPECT_EQ(tableNameFromListing(c.listed), c.name);

    WriterOptions options;
    options.names.table = c.name;
    const auto path = orvanta::store::testing::temporaryFolder("orvanta-listed-") + "/names.mdb";
    writeEntryDatabase(path, {{1, u"静夜思", u"床前明月光"}}, options);
    const Database db = Database::open(path);
    ASSERT_EQ(db.tableNames().size(), 1u);
    EXPECT_EQ(listedTableName(db.tableNames()[0]), c.listed);
    EXPECT_EQ(db.table(tableNameFromListing(c.listed))->name(), c.name);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ListedTableName,
    ::testing::Values(ListedCase{"Plain", u"data", "data"}, ListedCase{"Chinese", u"诗词", "诗词"},
                      ListedCase{"Newline", u"a\nb", "a\\u000ab"}, ListedCase{"TabAndDelete", u"a\tb\x7f", "a\\u0009b\\u007f"},
                      ListedCase{"Backslash", u"a\\b", "a\\\\b"},
                      ListedCase{"BackslashBeforeU", u"\\u0041", "\\\\u0041"},
                      ListedCase{"LoneHighSurrogate", std::u16string(u"x") + char16_t(0xD800) + u"y", "x\\ud800y"},
                      ListedCase{"LoneLowSurrogate", std::u16string(1, char16_t(0xDC00)), "\\udc00"},
                      ListedCase{"SurrogatePair", u"\U0002000B表", "\xF0\xA0\x80\x8B表"}),
    [](const auto& info) { return std::string(info.param.label); });

// Backslashes that start no escape are read as they are.
TEST(ListedTableName, OtherBackslashesStayAsTheyAre) {
    EXPECT_EQ(tableNameFromListing("a\\b"), u"a\\b");
    EXPECT_EQ(tableNameFromListing("a\\u12"), u"a\\u12");
    EXPECT_EQ(tableNameFromListing("a\\uzzzz"), u"a\\uzzzz");
    EXPECT_EQ(tableNameFromListing("end\\"), u"end\\");
}

}  // namespace
