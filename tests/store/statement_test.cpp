/*
 * Parses short SELECT statements and checks the resulting fields, then feeds in text outside the
 * accepted grammar and expects a StoreError. No database is opened: parsing alone decides what is
 * accepted.
 */
#include <gtest/gtest.h>

#include "store/jet/jet_text.h"
#include "store/statement.h"
#include "store/jet/store_error.h"

using namespace orvanta::store;

namespace {

TEST(Statement, ReadsTheThreeForms) {
    Statement all = parseStatement(u"Select * from data");
    EXPECT_EQ(all.table, u"data");
    // An empty column list stands for *, and an empty likeColumn means there is no WHERE clause.
    EXPECT_TRUE(all.columns.empty());
    EXPECT_TRUE(all.likeColumn.empty());

    Statement list = parseStatement(u"Select 编号,标题,内容 from data");
    EXPECT_EQ(list.columns, (std::vector<std::u16string>{u"编号", u"标题", u"内容"}));

    Statement search = parseStatement(u"SELECT * FROM data WHERE 标题 LIKE :pattern");
    EXPECT_EQ(search.likeColumn, u"标题");
    // The colon is dropped from a named parameter, whereas a positional one keeps "?" as its name.
    EXPECT_EQ(search.parameterName, u"pattern");

    // Brackets are stripped from names, and spaces, a line break and one closing semicolon are
    // accepted.
    Statement positional = parseStatement(u"select [标题] , [内容]\r\nfrom [data] where [标题] like ?;");
    EXPECT_EQ(positional.columns, (std::vector<std::u16string>{u"标题", u"内容"}));
    EXPECT_EQ(positional.table, u"data");
    EXPECT_EQ(positional.parameterName, u"?");

    Statement bracketedSpace = parseStatement(u"select [my column] from [my table]");
    EXPECT_EQ(bracketedSpace.columns.front(), u"my column");
    EXPECT_EQ(bracketedSpace.table, u"my table");
}

TEST(Statement, RefusesAnythingElseQuotingIt) {
    const std::u16string refused[] = {
        u"",
        u"delete from data",
        u"select from data",
        u"select * data",
        u"select * from data where 标题 like '%x%'",  // a literal pattern: only bound values
        u"select * from data where 标题 = ?",
        u"select * from data order by 编号",
        u"select * from data; drop table data",
        u"select * from [data",
        u"select * from data where 标题 like :",
    };
    // ADD_FAILURE lets the loop go on, so one run reports each text that was wrongly accepted.
    for (const auto& text : refused) {
        try {
            parseStatement(text);
            ADD_FAILURE() << "accepted: " << toUtf8(text);
        } catch (const StoreError& e) {
            EXPECT_NE(std::string(e.what()).find("cannot run the statement"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
