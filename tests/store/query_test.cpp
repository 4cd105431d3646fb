#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <functional>

#include "store/jet/jet_text.h"
#include "store/search/pinyin_match.h"
#include "store/search/text_folding.h"
#include "store/query.h"
#include "store/jet/store_error.h"
#include "test_support.h"

using namespace orvanta::store;
using namespace orvanta::store::testing;

namespace {

std::string connectionStringFor(const std::string& path) {
    return jetConnectionString(path);
}

class QueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<Entry> entries = {
            {1, u"静夜思", u"床前明月光"},          {2, u"It's a title", u"quote"},
            {3, u"登鹳雀楼", u"白日依山尽"},        {4, u"100% sure", u"percent"},
            {5, u"under_score", u"underscore"},    {6, u"[bracket]", u"bracket"},
            {7, u"   ", u"blanks"},                {8, u"月下独酌", std::nullopt},
        };
        connection.SetConnectionString(connectionStringFor(writeTemporaryDatabase(entries, "query.mdb")));
        query.SetConnection(&connection);
    }

    void open(const std::u16string& sql) {
        query.Close();
        query.ClearSql();
        query.AddSql(sql);
        query.Open();
    }
    void search(const std::u16string& keyword) {
        query.Close();
        query.ClearSql();
        query.AddSql(u"Select * from data where 标题 like :keyword");
        query.SetParameter(u"%" + keyword + u"%");
        query.Open();
    }
    std::vector<std::u16string> titles() {
        std::vector<std::u16string> out;
        for (int r = 0; r < query.RecordCount(); ++r) out.push_back(query.FieldText(r, 1));
        return out;
    }

    Connection connection;
    Query query;
};

TEST_F(QueryTest, OpensImplicitlyAndListsAllRowsInStoredOrder) {
    EXPECT_FALSE(connection.Connected());
    open(u"Select * from data");
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(query.RecordCount(), 8);
    EXPECT_FALSE(query.Eof());
    EXPECT_EQ(query.RecNo(), 0);
    ASSERT_EQ(query.FieldCount(), 3);
    EXPECT_EQ(query.FieldName(0), u"编号");
    EXPECT_EQ(query.FieldText(0), u"1");
    EXPECT_EQ(query.FieldText(1), u"静夜思");
    EXPECT_EQ(query.FieldText(7, 2), u"");  // NULL body
}

TEST_F(QueryTest, ColumnListSetsTheFieldOrder) {
    open(u"Select 内容, [编号] from data");
    ASSERT_EQ(query.FieldCount(), 2);
    EXPECT_EQ(query.FieldText(0), u"床前明月光");
    EXPECT_EQ(query.FieldText(1), u"1");
}

TEST_F(QueryTest, TitleSearchTakesTheKeywordLiterally) {
    const struct {
        std::u16string keyword;
        std::vector<std::u16string> titles;
    } cases[] = {
        {u"月", {u"月下独酌"}},
        {u"%", {u"静夜思", u"It's a title", u"登鹳雀楼", u"100% sure", u"under_score", u"[bracket]", u"   ", u"月下独酌"}},
        {u"'", {u"It's a title"}},
        {u"it'S", {u"It's a title"}},
        {u"[b", {u"[bracket]"}},
        {u"r_s", {u"under_score"}},  // "_" still stands for one character
        {u"   ", {u"   "}},
        {u"不存在", {}},
    };
    for (const auto& c : cases) {
        search(c.keyword);
        EXPECT_EQ(titles(), c.titles) << toUtf8(c.keyword);
        EXPECT_EQ(query.Eof(), c.titles.empty());
    }
}

TEST_F(QueryTest, EmptyResultHasNoRowAndEmptyTexts) {
    search(u"不存在");
    EXPECT_TRUE(query.Eof());
    EXPECT_EQ(query.RecordCount(), 0);
    EXPECT_EQ(query.RecNo(), -1);
    EXPECT_EQ(query.FieldText(1), u"");
    query.Next();
    query.Prior();
    query.MoveBy(-1);
    EXPECT_EQ(query.RecNo(), -1);
}

TEST_F(QueryTest, CursorMovesStopAtTheEnds) {
    open(u"Select * from data");
    const struct {
        const char* step;
        std::function<void()> move;
        int expected;
    } steps[] = {
        {"Prior at first", [&] { query.Prior(); }, 0},
        {"MoveBy(-1) at first", [&] { query.MoveBy(-1); }, 0},
        {"Next", [&] { query.Next(); }, 1},
        {"MoveBy(+1)", [&] { query.MoveBy(1); }, 2},
        {"MoveBy(100) clamps", [&] { query.MoveBy(100); }, 7},
        {"Next at last", [&] { query.Next(); }, 7},
        {"MoveBy(-100) clamps", [&] { query.MoveBy(-100); }, 0},
        {"Last", [&] { query.Last(); }, 7},
        {"First", [&] { query.First(); }, 0},
    };
    for (const auto& s : steps) {
        s.move();
        EXPECT_EQ(query.RecNo(), s.expected) << s.step;
    }
    query.Last();
    query.Next();
    EXPECT_TRUE(query.Eof());
    query.First();
    query.Prior();
    EXPECT_TRUE(query.Bof());
}

TEST_F(QueryTest, ListenerHearsOpenMoveAndClose) {
    std::vector<Query::Event> events;
    query.SetListener([&](Query::Event e) { events.push_back(e); });
    open(u"Select * from data");
    query.Next();
    query.Prior();
    query.Prior();  // at the first row: nothing moves
    connection.Close();
    EXPECT_EQ(events, (std::vector<Query::Event>{Query::Event::Opened, Query::Event::Scrolled, Query::Event::Scrolled,
                                                 Query::Event::Closed}));
    EXPECT_FALSE(query.Active());
    EXPECT_FALSE(connection.Connected());
}

TEST_F(QueryTest, ErrorsNameTheirCause) {
    const struct {
        std::u16string sql;
        bool bindParameter;
        const char* message;
    } cases[] = {
        {u"Select * from missing", false, "no table 'missing'"},
        {u"Select nope from data", false, "no column 'nope'"},
        {u"Select * from data where 标题 like ?", false, "needs a value for its parameter"},
        {u"Update data set 标题 = 1", false, "cannot run the statement"},
    };
    for (const auto& c : cases) {
        query.Close();
        query.ClearSql();
        query.AddSql(c.sql);
        try {
            query.Open();
            ADD_FAILURE() << "opened " << toUtf8(c.sql);
        } catch (const StoreError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_FALSE(query.Active());
    }
    EXPECT_THROW(query.Next(), StoreError);  // closed
}

TEST(Connection, ReadsTheProviderConnectionString) {
    const struct {
        std::string text;
        std::string path;  // empty: refused
    } cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/a/_.dll;Persist Security Info=False", "/a/_.dll"},
        {"provider=microsoft.jet.oledb.4.0; data source = /a/b.mdb ", "/a/b.mdb"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/a;b/c.mdb\";", "/a;b/c.mdb"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='/x y/c.mdb'", "/x y/c.mdb"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/we\"\"ir'd/_.dll\";Persist Security Info=False", "/we\"ir'd/_.dll"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source='it''s'", "it's"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/a.mdb\"x;", ""},  // text after the closing quote
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/a.mdb", ""},
        {"Data Source=/a.mdb", ""},
        {"Provider=Microsoft.Jet.OLEDB.4.0", ""},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/a.mdb", ""},
    };
    for (const auto& c : cases) {
        if (c.path.empty()) {
            EXPECT_THROW(dataSourceOf(c.text), StoreError) << c.text;
        } else {
            EXPECT_EQ(dataSourceOf(c.text), c.path) << c.text;
        }
    }
}

// Whatever the folder is called, the path the store opens is the path the window put in.
TEST(Connection, EveryPathRoundTripsThroughTheConnectionString) {
    const std::pair<const char*, std::string> cases[] = {
        {"plain", "/home/reader/.local/share/Orvanta/Orvanta/_.dll"},
        {"blanks inside", "/home/my reader/_.dll"},
        {"semicolon", "/h/a;Data Source=/etc/x;b/_.dll"},
        {"equals sign", "/h/a=b/_.dll"},
        {"single quote", "/h/it's/_.dll"},
        {"double quote", "/h/say \"hi\"/_.dll"},
        {"both quotes", "/h/we\"ir'd/_.dll"},
        {"both quotes at the ends", "\"'/x'\""},
        {"doubled quotes inside", "/h/a\"\"b''c/_.dll"},
        {"CJK", "/home/读者/文档/_.dll"},
        {"leading blank", " /h/_.dll"},
        {"trailing blank", "/h/_.dll "},
        {"trailing tab", "/h/_.dll\t"},
    };
    for (const auto& [name, path] : cases) {
        const std::string text = jetConnectionString(path);
        EXPECT_EQ(dataSourceOf(text), path) << name << ": " << text;
        EXPECT_EQ(text.rfind("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=", 0), 0u) << name;
        EXPECT_TRUE(text.ends_with(";Persist Security Info=False")) << name;
    }
    EXPECT_EQ(jetConnectionString("/a/_.dll"), "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/a/_.dll;Persist Security Info=False");
}

TEST(Connection, MissingFileFailsTheOpenAndLeavesTheQueryClosed) {
    Connection connection;
    connection.SetConnectionString(connectionStringFor("/nonexistent/_.dll"));
    Query query(&connection);
    query.AddSql(u"Select * from data");
    EXPECT_THROW(query.Open(), StoreError);
    EXPECT_FALSE(query.Active());
    EXPECT_FALSE(connection.Connected());
}

TEST(Connection, QueriesOutliveOrPrecedeTheirConnection) {
    auto path = writeTemporaryDatabase(numberedEntries(3), "lifetime.mdb");
    Query query;
    {
        Connection connection;
        connection.SetConnectionString(connectionStringFor(path));
        query.SetConnection(&connection);
        query.AddSql(u"Select * from data");
        query.Open();
        EXPECT_EQ(query.RecordCount(), 3);
    }
    EXPECT_FALSE(query.Active());
    EXPECT_THROW(query.Open(), StoreError);  // no connection any more
}

struct SearchCase {
    const char* name;
    std::u16string keyword;
    std::vector<std::u16string> titles;  // found, in stored order
};

// The titles the window's search lists for a keyword, in order.
std::vector<std::u16string> titlesFound(Query& query, const std::u16string& keyword) {
    query.Close();
    query.ClearSql();
    query.AddSql(u"Select * from data where 标题 like :keyword");
    query.SetParameter(u"%" + keyword + u"%");
    query.Open();
    std::vector<std::u16string> found;
    for (int r = 0; r < query.RecordCount(); ++r) found.push_back(query.FieldText(r, 1));
    return found;
}

}  // namespace

// The title search folds letter case, full-width forms and traditional characters outside the
// simplified set on both sides, one character to one character; the titles come back as stored.
TEST(TitleSearchFolding, FindsWhatReadersType) {
    const std::vector<Entry> entries = {
        {1, u"黄鹤楼", u"b"},      {2, u"送孟浩然之广陵", u"b"}, {3, u"ABC歌", u"b"},
        {4, u"发型与头髮", u"b"},  {5, u"静夜思", u"b"},         {6, u"春 晓", u"b"},
        {7, u"𠀋字诗", u"b"},      {8, u"１２３首", u"b"},       {9, u"乾元", u"b"},
        {10, u"干将莫邪", u"b"},   {11, u"赵孟𫖯", u"b"},       {12, u"𠀾歌", u"b"},
        {13, u"春江~花月夜!", u"b"},      {14, u"感遇・其一", u"b"},    {15, u"梦李白·其二", u"b"},
        {16, u"月下独酌‧其一", u"b"},
    };
    Connection connection;
    connection.SetConnectionString(jetConnectionString(writeTemporaryDatabase(entries, "folding.mdb")));
    Query query(&connection);
    const SearchCase cases[] = {
        {"traditional for simplified", u"黃鶴樓", {u"黄鹤楼"}},
        {"simplified and traditional mixed", u"黄鶴", {u"黄鹤楼"}},
        {"full-width Latin letters", u"ＡＢＣ", {u"ABC歌"}},
        {"full-width and letter case", u"ａbＣ", {u"ABC歌"}},
        {"full-width digits in the title", u"123", {u"１２３首"}},
        {"ideographic space for a blank", u"春\u3000晓", {u"春 晓"}},
        {"both variants in a title fold alike", u"發", {u"发型与头髮"}},
        {"underscore next to a folded character", u"黃_樓", {u"黄鹤楼"}},
        {"underscore is one character after folding", u"鶴_", {u"黄鹤楼"}},
        {"character outside the table", u"静", {u"静夜思"}},
        {"surrogate pair", u"𠀋", {u"𠀋字诗"}},
        {"surrogate pair and underscore", u"_字", {u"𠀋字诗"}},
        {"a simplified form outside the BMP", u"趙孟頫", {u"赵孟𫖯"}},
        {"a traditional character outside the BMP", u"𠁞", {u"𠀾歌"}},
        {"the first and last full-width forms", u"～花月夜！", {u"春江~花月夜!"}},
        {"no folded character involved", u"广陵", {u"送孟浩然之广陵"}},
        {"nothing matches", u"黃河", {}},
        // Simplified text uses 乾 in its own right: only characters outside GB 2312 fold.
        {"simplified 干 finds only 干", u"干", {u"干将莫邪"}},
        {"乾 is its own character", u"乾", {u"乾元"}},
        // Only the typed % and _ are wildcards; their full-width forms are characters to find.
        {"full-width percent", u"％", {}},
        {"full-width underscore", u"＿", {}},
        {"full-width percent between characters", u"黄％楼", {}},
        // The separator of names, whichever middle dot the title or the keyboard gives.
        {"middle dot typed, katakana dot stored", u"感遇·其一", {u"感遇・其一"}},
        {"katakana dot typed, middle dot stored", u"梦李白・其二", {u"梦李白·其二"}},
        {"hyphenation point typed", u"梦李白‧", {u"梦李白·其二"}},
        {"half-width katakana dot typed", u"独酌･其一", {u"月下独酌‧其一"}},
        {"any middle dot finds all three", u"·其", {u"感遇・其一", u"梦李白·其二", u"月下独酌‧其一"}},
    };
    for (const auto& c : cases) EXPECT_EQ(titlesFound(query, c.keyword), c.titles) << c.name;
}

// The column's edges as the vector scan meets them: titles of one unit, a surrogate pair across a
// 16-unit block's edge, a match in the last units of the column, a column shorter than a block.
TEST(TitleSearchFolding, FindsTitlesAtTheScansEdges) {
    const std::vector<Entry> entries = {
        {1, u"一二三四五六七八九十甲乙丙丁戊", u"b"},  // 15 units: the next title starts at 15
        {2, u"𠀋字", u"b"},                          // its surrogate pair at 15 and 16
        {3, u"月", u"b"},                            // titles of one unit
        {4, u"", u"b"},
        {5, u"星", u"b"},
        {6, u"长长长长长长长长长长长长长长长长长长长黄鹤楼", u"b"},  // ends the column
    };
    Connection connection;
    connection.SetConnectionString(jetConnectionString(writeTemporaryDatabase(entries, "edges.mdb")));
    Query query(&connection);
    const SearchCase cases[] = {
        {"a surrogate pair across the block's edge", u"𠀋", {u"𠀋字"}},
        {"a title of one unit", u"月", {u"月"}},
        {"another", u"星", {u"星"}},
        {"the column's last units", u"楼", {u"长长长长长长长长长长长长长长长长长长长黄鹤楼"}},
        {"the column's last three", u"黄鹤楼", {u"长长长长长长长长长长长长长长长长长长长黄鹤楼"}},
        {"across two one-unit titles", u"月星", {}},
        {"the last unit of a block", u"戊", {u"一二三四五六七八九十甲乙丙丁戊"}},
        {"across the block's edge and two titles", u"戊𠀋", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(titlesFound(query, c.keyword), c.titles) << c.name;

    // A column shorter than one block.
    Connection small;
    small.SetConnectionString(jetConnectionString(writeTemporaryDatabase({{1, u"春晓", u"b"}, {2, u"晓", u"b"}}, "small.mdb")));
    Query smallQuery(&small);
    EXPECT_EQ(titlesFound(smallQuery, u"晓"), (std::vector<std::u16string>{u"春晓", u"晓"}));
}

// The column is searched whole: what runs from the end of one title into the next is in
// neither, and a title holding the keyword more than once is listed once. A start that fails
// (山 then 山, not 行), or a title before ending as the keyword begins (青), hides nothing after
// it; a lone surrogate in a title is a character of its own.
TEST(TitleSearchFolding, AKeywordIsFoundWithinOneTitle) {
    const char16_t lone = 0xD800;
    const std::u16string loneInside = u"月" + std::u16string(1, lone) + u"下";
    const std::u16string loneAtEnd = u"孤" + std::u16string(1, lone);
    const std::vector<Entry> entries = {
        {1, u"甲乙", u"b"},       {2, u"丙丁", u"b"},     {3, u"乙丙乙丙", u"b"}, {4, u"", u"b"},
        {5, u"丁", u"b"},         {6, u"春草青", u"b"},   {7, u"青青河畔草", u"b"}, {8, u"鲁山山行", u"b"},
        {9, loneInside, u"b"},    {10, loneAtEnd, u"b"},  {11, u"下", u"b"},
    };
    Connection connection;
    connection.SetConnectionString(jetConnectionString(writeTemporaryDatabase(entries, "within.mdb")));
    Query query(&connection);
    const SearchCase cases[] = {
        {"across the end of a title", u"乙丙", {u"乙丙乙丙"}},
        {"only across ends", u"丁乙", {}},
        {"overlapping itself", u"丙乙丙", {u"乙丙乙丙"}},
        {"across an empty title", u"丙丁", {u"丙丁"}},
        {"the whole title", u"丁", {u"丙丁", u"丁"}},
        {"after a title ending as the keyword begins", u"青青", {u"青青河畔草"}},
        {"after a false start", u"山行", {u"鲁山山行"}},
        {"after a lone high surrogate", u"下", {loneInside, u"下"}},
        {"before a lone high surrogate that ends its title", u"孤", {loneAtEnd}},
        {"a title's end after a lone surrogate is the end", u"孤下", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(titlesFound(query, c.keyword), c.titles) << c.name;
}

// The column is scanned for the keyword's first character many at a time: a keyword is found
// whatever the distance from where the scan starts (here, the start of its title) to it.
TEST(TitleSearchFolding, AKeywordIsFoundAtAnyDistanceIntoItsTitle) {
    std::vector<Entry> entries;
    std::vector<std::u16string> titles;
    for (int filler = 0; filler <= 40; ++filler) {
        titles.push_back(std::u16string(static_cast<size_t>(filler), u'甲') + u"鹤楼");
        entries.push_back({filler + 1, titles.back(), u"b"});
    }
    Connection connection;
    connection.SetConnectionString(jetConnectionString(writeTemporaryDatabase(entries, "distance.mdb")));
    Query query(&connection);
    EXPECT_EQ(titlesFound(query, u"鹤楼"), titles);
}

// A keyword of letters also finds titles whose Han characters spell it in pinyin: each character
// but the last gives one of its readings whole or by its initial, the last whole or begun.
// Titles found either way come in stored order.
TEST(TitleSearchPinyin, FindsTitlesSpelledInPinyin) {
    const std::u16string sixtyFourTian(64, u'天');
    const std::vector<Entry> entries = {
        {1, u"静夜思", u"b"},   {2, u"黄鹤楼", u"b"},     {3, u"长干行", u"b"},     {4, u"行路难", u"b"},
        {5, u"绿水", u"b"},     {6, u"女儿", u"b"},       {7, u"ABC歌", u"b"},      {8, u"月下独酌", u"b"},
        {9, u"静，夜", u"b"},   {10, u"音乐", u"b"},      {11, u"jys笔记", u"b"},   {12, u"𠀋字诗", u"b"},
        {13, u"鹿柴", u"b"},    {14, u"金陵白下亭", u"b"}, {15, u"西安", u"b"},      {16, u"仙人", u"b"},
        {17, u"长安", u"b"},    {18, u"旅夜书怀", u"b"},  {19, u"真观", u"b"},      {20, u"长恨歌", u"b"},
        {21, u"赵孟𫖯", u"b"},  {22, u"略论", u"b"},      {23, sixtyFourTian, u"b"}, {24, u"诗经", u"b"},
        {25, u"字𠀋诗", u"b"},  {26, u"𠀀字", u"b"},
    };
    Connection connection;
    connection.SetConnectionString(jetConnectionString(writeTemporaryDatabase(entries, "pinyin.mdb")));
    Query query(&connection);
    const SearchCase cases[] = {
        {"initials", u"jys", {u"静夜思", u"jys笔记"}},
        {"full syllables", u"jingyesi", {u"静夜思"}},
        {"full then initials", u"jingys", {u"静夜思"}},
        {"last syllable being typed", u"huanghel", {u"黄鹤楼"}},
        {"a run inside the title", u"yesi", {u"静夜思"}},
        {"one reading of 长", u"changgan", {u"长干行"}},
        {"the other reading of 长", u"zhanggan", {u"长干行"}},
        {"行 as xing", u"xinglu", {u"行路难"}},
        {"行 as hang", u"hanglu", {u"行路难"}},
        {"行 at the end", u"ganhang", {u"长干行"}},
        {"upper case", u"JYS", {u"静夜思", u"jys笔记"}},
        {"full-width letters", u"ｊｙｓ", {u"静夜思", u"jys笔记"}},
        {"ü typed as v", u"lvshui", {u"绿水"}},
        {"ü typed as u", u"nuer", {u"女儿"}},
        {"ü typed as ü", u"lü", {u"绿水", u"旅夜书怀", u"略论"}},
        {"ü typed with its tone", u"LǙ", {u"绿水", u"旅夜书怀", u"略论"}},
        {"üe typed as ue", u"lue", {u"略论"}},
        {"both ways, in stored order", u"yue", {u"月下独酌", u"音乐"}},
        {"letters found as they are", u"abc", {u"ABC歌"}},
        {"punctuation in the title passed over", u"jingye", {u"静夜思", u"静，夜"}},
        {"a character outside the BMP", u"zs", {u"𠀋字诗"}},
        {"a character outside the BMP without reading breaks the run", u"z诗", {u"𠀋字诗"}},
        {"a character outside the BMP spells its reading", u"zmf", {u"赵孟𫖯"}},
        {"a match begins on a character outside the BMP", u"fu", {u"赵孟𫖯"}},
        {"a match goes on past a character outside the BMP", u"hz", {u"𠀀字"}},
        {"such a character in the keyword with letters", u"zm𫖯", {u"赵孟𫖯"}},
        {"its traditional form in the keyword with letters", u"zm頫", {u"赵孟𫖯"}},
        {"initials of two letters", u"zhg", {u"长干行", u"真观", u"长恨歌"}},
        {"initials across three characters", u"chg", {u"长干行", u"长恨歌"}},
        {"sh is an initial too", u"shj", {u"诗经"}},
        {"a blank between syllables", u"jing ye", {u"静夜思", u"静，夜"}},
        {"an apostrophe between syllables", u"xi'an", {u"西安"}},
        {"the apostrophe of Chinese punctuation", u"xi\u2019an", {u"西安"}},
        {"its opening form, typed first", u"xi\u2018an", {u"西安"}},
        {"tone marks as pinyin is printed", u"jìng yè sī", {u"静夜思"}},
        {"tone marks, capitals", u"Huáng Hè Lóu", {u"黄鹤楼"}},
        {"tone marks and a syllable mark", u"cháng'ān", {u"长安"}},
        {"tone marks as marks of their own", u"ji\u0300ng ye\u0300 si\u0304", {u"静夜思"}},
        {"ü as u and a mark of its own", u"lu\u0308shui", {u"绿水"}},
        {"ǜ, the fourth tone", u"lǜshui", {u"绿水"}},
        {"blanks between syllables", u"xi  an", {u"西安"}},
        {"without the mark, one syllable or two", u"xian", {u"西安", u"仙人"}},
        {"a mark after a whole reading", u"chang'an", {u"长安"}},
        {"blanks at the ends", u" huanghelou ", {u"黄鹤楼"}},
        {"a Han character and letters", u"静ys", {u"静夜思"}},
        {"letters then a Han character", u"jy思", {u"静夜思"}},
        {"a traditional character in the keyword", u"靜ys", {u"静夜思"}},
        {"the longest keyword read as pinyin", std::u16string(63, u't'), {sixtyFourTian}},
        {"tone numbers end syllables", u"xi1an1", {u"西安"}},
        {"a tone number after a syllable left unfinished", u"chang2an1", {u"长安"}},
        {"the neutral tone as 5", u"jing4ye4si5", {u"静夜思"}},
        {"u: for ü", u"lu:4shui3", {u"绿水"}},
        // What a reader would not call a match.
        {"a syllable left unfinished before the next", u"changan", {u"长安"}},
        {"readings only old dictionaries give", u"lv", {u"绿水", u"旅夜书怀", u"略论"}},
        {"part of a reading is no initial", u"libai", {}},
        {"an initial of two letters only where both are typed", u"cag", {}},
        {"a digit that is no tone: no pinyin", u"jys7", {}},
        {"a tone number before any letter: no pinyin", u"1jys", {}},
        {"a NUL is no letter", std::u16string(1, u'\0'), {}},
        {"a wildcard: no pinyin", u"j%s", {u"jys笔记"}},
        {"one letter past the longest", std::u16string(64, u't'), {}},
        {"more than a title spells", u"jingyesix", {}},
        {"no match", u"zzz", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(titlesFound(query, c.keyword), c.titles) << c.name;
}

// A title's blanks and punctuation lie between its syllables: the pinyin runs on past them, for
// whole syllables, initials and Han characters alike. Tones typed as numbers or with a breve are
// read as the marks are. A title found both by its characters and by its pinyin is listed once.
TEST(TitleSearchPinyin, PassesOverATitlesPunctuation) {
    const std::vector<Entry> entries = {
        {1, u"梦李白·其二", u"b"},          {2, u"感遇・其一", u"b"},      {3, u"自河南经乱，关内阻饥", u"b"},
        {4, u"问刘十九。", u"b"},           {5, u"《春望》（杜甫）", u"b"}, {6, u"登高 — 杜甫", u"b"},
        {7, u"悠悠々歌", u"b"},             {8, u"Qiu秋", u"b"},          {9, u"夜 ，，、 雨", u"b"},
        {10, u"春\u3000晓", u"b"},
    };
    Connection connection;
    connection.SetConnectionString(jetConnectionString(writeTemporaryDatabase(entries, "punctuation.mdb")));
    Query query(&connection);
    const SearchCase cases[] = {
        {"a middle dot passed over, full syllables", u"menglibaiqier", {u"梦李白·其二"}},
        {"a middle dot passed over, initials", u"mlbqe", {u"梦李白·其二"}},
        {"a middle dot passed over, a blank typed", u"menglibai qier", {u"梦李白·其二"}},
        {"the katakana middle dot", u"gyqy", {u"感遇・其一"}},
        {"full syllables across a full-width comma", u"zihenanjingluanguanneizuji", {u"自河南经乱，关内阻饥"}},
        {"Han characters then initials across a dot", u"梦李白qe", {u"梦李白·其二"}},
        {"the last syllable begun after a dot", u"menglibaiq", {u"梦李白·其二"}},
        {"a full stop at the end", u"wenliushijiu", {u"问刘十九。"}},
        {"title marks and brackets", u"chunwangdufu", {u"《春望》（杜甫）"}},
        {"a dash between blanks", u"denggaodufu", {u"登高 — 杜甫"}},
        {"a run of marks and blanks", u"yeyu", {u"夜 ，，、 雨"}},
        {"an ideographic space", u"chunxiao", {u"春\u3000晓"}},
        {"punctuation typed in the keyword ends a syllable", u"menglibai·qier", {u"梦李白·其二"}},
        {"an iteration mark is no punctuation: it breaks the run", u"youyouge", {}},
        {"tone numbers", u"gan3yu4", {u"感遇・其一"}},
        {"the breve typed for the caron", u"gănyù", {u"感遇・其一"}},
        {"the breve on a capital", u"GĂNYÙ", {u"感遇・其一"}},
        {"a combining breve", u"ga\u0306nyu", {u"感遇・其一"}},
        {"a title its characters and its pinyin both find, listed once", u"qiu", {u"Qiu秋"}},
    };
    for (const auto& c : cases) EXPECT_EQ(titlesFound(query, c.keyword), c.titles) << c.name;
}

// Every letter with a tone mark that pinyin is printed with, typed in place of its plain letter,
// and every mark typed as a character of its own after the letter, spells the title.
TEST(TitleSearchPinyin, ReadsEveryTonedLetterAsItsPlainLetter) {
    const std::vector<Entry> entries = {
        {1, u"好", u"b"}, {2, u"鹤", u"b"}, {3, u"思", u"b"}, {4, u"楼", u"b"},
        {5, u"绿", u"b"}, {6, u"你", u"b"}, {7, u"明", u"b"},
    };
    Connection connection;
    connection.SetConnectionString(jetConnectionString(writeTemporaryDatabase(entries, "tones.mdb")));
    Query query(&connection);
    const SearchCase cases[] = {
        {"ā", u"hāo", {u"好"}},  {"á", u"háo", {u"好"}},  {"ǎ", u"hǎo", {u"好"}},  {"à", u"hào", {u"好"}},
        {"ē", u"hē", {u"鹤"}},   {"é", u"hé", {u"鹤"}},   {"ě", u"hě", {u"鹤"}},   {"è", u"hè", {u"鹤"}},
        {"ê", u"hê", {u"鹤"}},   {"ī", u"sī", {u"思"}},   {"í", u"sí", {u"思"}},   {"ǐ", u"sǐ", {u"思"}},
        {"ì", u"sì", {u"思"}},   {"ō", u"lōu", {u"楼"}},  {"ó", u"lóu", {u"楼"}},  {"ǒ", u"lǒu", {u"楼"}},
        {"ò", u"lòu", {u"楼"}},  {"ū", u"loū", {u"楼"}},  {"ú", u"loú", {u"楼"}},  {"ǔ", u"loǔ", {u"楼"}},
        {"ù", u"loù", {u"楼"}},  {"ǖ", u"lǖ", {u"绿"}},   {"ǘ", u"lǘ", {u"绿"}},   {"ǚ", u"lǚ", {u"绿"}},
        {"ǜ", u"lǜ", {u"绿"}},   {"ń", u"ńi", {u"你"}},   {"ň", u"ňi", {u"你"}},   {"ǹ", u"ǹi", {u"你"}},
        {"ḿ", u"ḿing", {u"明"}},
        {"combining grave", u"ha\u0300o", {u"好"}},
        {"combining acute", u"ha\u0301o", {u"好"}},
        {"combining macron", u"ha\u0304o", {u"好"}},
        {"combining caron", u"ha\u030Co", {u"好"}},
        {"combining diaeresis", u"lu\u0308", {u"绿"}},
        {"combining diaeresis and caron", u"lu\u0308\u030C", {u"绿"}},
        {"capital with its mark", u"HǍO", {u"好"}},
        {"capital and a mark of its own", u"HA\u030CO", {u"好"}},
    };
    for (const auto& c : cases) EXPECT_EQ(titlesFound(query, c.keyword), c.titles) << c.name;
}

namespace {

std::vector<std::u16string> searchAll(Connection& connection, const std::vector<std::u16string>& keywords) {
    Query query(&connection);
    std::vector<std::u16string> found;
    for (const auto& keyword : keywords) {
        for (const auto& title : titlesFound(query, keyword)) found.push_back(keyword + u"→" + title);
        found.push_back(u"|");
    }
    return found;
}

}  // namespace

// The search's keyword-free work made ahead on a thread of its own changes nothing a search
// finds, and the first search then reads no title from the connection's own handle: it uses
// what the thread made. 120,000 rows span more data pages than a handle keeps, so a column
// made on the spot would read them again.
TEST(SearchPreparation, FindsTheSameAndSparesTheFirstSearchItsReading) {
    std::vector<Entry> entries = numberedEntries(120000);
    entries[7].title = u"静夜思";
    entries[70000].title = u"黄鹤楼";
    const std::string path = writeTemporaryDatabase(entries, "prepared.mdb");
    const std::vector<std::u16string> keywords = {u"静", u"title 7", u"jys", u"huanghel", u"%", u"TITLE 11999_", u"zzz"};

    Connection plain;
    plain.SetConnectionString(jetConnectionString(path));
    const auto expected = searchAll(plain, keywords);

    // Pages the first search's own work reads, its rows not yet shown.
    const auto pagesTheFirstSearchReads = [&](Connection& connection) {
        Query query(&connection);
        query.AddSql(u"Select * from data where 标题 like :keyword");
        query.SetParameter(u"%静%");
        const uint64_t before = connection.PagesRead();
        query.Open();
        return connection.PagesRead() - before;
    };

    Connection prepared;
    prepared.SetConnectionString(jetConnectionString(path));
    prepared.PrepareSearch(u"data", u"标题");
    EXPECT_EQ(pagesTheFirstSearchReads(prepared), 0u);
    EXPECT_EQ(searchAll(prepared, keywords), expected);

    Connection unprepared;  // the mechanism the check above relies on
    unprepared.SetConnectionString(jetConnectionString(path));
    unprepared.Snapshot(u"data");
    EXPECT_GT(pagesTheFirstSearchReads(unprepared), 100u);
}

// Another run of the program may put its own working copy at the path after this connection
// opened its file and before the preparation opens it: the search still finds this file's titles.
// (Under Wine a file cannot be renamed over one that is open: "Permission denied".)
#if !defined(_WIN32)
TEST(SearchPreparation, ReadsTheFileTheConnectionOpenedWhenAnotherTakesItsPath) {
    // Two files with the same rows in the same places, three titles differing in one character.
    const auto withTitles = [](const std::u16string& mark) {
        std::vector<Entry> entries = numberedEntries(2000);
        for (int i : {3, 700, 1999}) {
            const std::string number = std::to_string(i);
            entries[size_t(i)].title = mark + u"下 title " + std::u16string(number.begin(), number.end());
        }
        return entries;
    };
    const std::string path = writeTemporaryDatabase(withTitles(u"月"), "taken.mdb");
    const std::string theirs = writeTemporaryDatabase(withTitles(u"风"), "taker.mdb");

    Connection connection;
    connection.SetConnectionString(jetConnectionString(path));
    connection.Snapshot(u"data");
    std::filesystem::rename(theirs, path);
    connection.PrepareSearch(u"data", u"标题");
    Query query(&connection);
    EXPECT_EQ(titlesFound(query, u"月"), (std::vector<std::u16string>{u"月下 title 3", u"月下 title 700", u"月下 title 1999"}));
    query.Close();
    connection.Close();
    std::filesystem::remove(path);
}
#endif

// A program that ends while a preparation is folding on its thread (its connection never closed,
// as a library's caller may leave it): the lookup tables the thread reads outlive the end, so the
// program ends cleanly instead of reading freed memory (which AddressSanitizer reports, and which
// can crash it without).
TEST(SearchPreparationDeathTest, AProgramEndingWhilePreparingEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, whose tables are made by the thread
    const std::string path = writeTemporaryDatabase(numberedEntries(120000), "ending.mdb");
    EXPECT_EXIT(
        {
            // The tables made first, as a search before would have, so that the end would
            // free them; then the end comes while the thread is folding.
            PinyinMatch::prepareTables();
            (void)foldForMatching(u"月");
            static Connection* const neverClosed = new Connection;
            neverClosed->SetConnectionString(jetConnectionString(path));
            neverClosed->PrepareSearch(u"data", u"标题");
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::filesystem::remove(path);
}

// Closed before the preparation is done, the connection stops it and lets go of the file; when
// the preparation cannot read the file, the search makes the column itself; a column the table
// lacks is left for the search to name.
TEST(SearchPreparation, StopsAtCloseAndLeavesFailuresToTheSearch) {
    const std::string path = writeTemporaryDatabase(numberedEntries(120000), "stopped.mdb");
#if defined(__linux__)
    const auto threads = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator());
    };
    const auto threadsBefore = threads();
#endif
    for (int i = 0; i < 3; ++i) {
        const uint64_t goneOnBefore = Connection::RowsPreparedAfterStop();
        Connection connection;
        connection.SetConnectionString(jetConnectionString(path));
        connection.PrepareSearch(u"data", u"标题");
        connection.Close();
        EXPECT_FALSE(connection.Connected());
        // At most the row the fold, and the row the summaries, were on when told.
        EXPECT_LE(Connection::RowsPreparedAfterStop() - goneOnBefore, 2u) << "the preparation went on after the close";
#if defined(__linux__)
        EXPECT_EQ(threads(), threadsBefore) << "a thread is left running after the close";
#endif
    }
    EXPECT_TRUE(std::filesystem::remove(path));

    // The thread opens the file after the connection did: here it finds it gone.
    const std::string gone = writeTemporaryDatabase(numberedEntries(50), "gone.mdb");
    Connection connection;
    connection.SetConnectionString(jetConnectionString(gone));
    connection.Snapshot(u"data");
    Query query(&connection);
#if !defined(_WIN32)  // an open file cannot be removed there
    ASSERT_TRUE(std::filesystem::remove(gone));
    connection.PrepareSearch(u"data", u"标题");
    EXPECT_EQ(titlesFound(query, u"title 5"), (std::vector<std::u16string>{u"title 5", u"title 50"}));
#endif
    connection.PrepareSearch(u"data", u"no such column");
    query.Close();
    query.ClearSql();
    query.AddSql(u"Select * from data where [no such column] like :k");
    query.SetParameter(u"%a%");
    EXPECT_THROW(query.Open(), StoreError);
}
