// Files made to hang a reader, to cost it out of proportion to their content, or to pass for
// whole when they are not; and files that change or are not files at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "store/jet/database.h"
#include "store/jet/layout.h"
#include "hostile_files.h"
#include "store/jet/jet_text.h"
#include "store/jet/store_error.h"
#include "store/query.h"
#include "test_support.h"

using namespace orvanta::store;
using namespace orvanta::store::testing;

namespace {

// Every value of table data, row by row.
std::vector<std::u16string> readData(const Database& db) {
    auto table = db.table(u"data");
    std::vector<std::u16string> values;
    for (const auto& row : table->scan())
        for (size_t c = 0; c < table->columns().size(); ++c) values.push_back(table->text(row, c));
    return values;
}

class HostileFile : public ::testing::TestWithParam<HostileCase> {};

// Each case reads in full or raises the store's error naming the fault, and either way reads no
// more than a sound file of the same content would: what a file declares (its size, its row
// count, a chain's length) never sets the work.
TEST_P(HostileFile, ReadsWhollyOrRaisesAtTheCostOfItsRealPages) {
    const HostileCase& c = GetParam();
    // What every case's file was made from: number, title and body of each entry.
    static const std::vector<std::u16string> sound = [] {
        std::vector<std::u16string> values;
        for (const Entry& e : collectionLikeEntries()) values.insert(values.end(), {fromUtf8(std::to_string(e.number)), *e.title, *e.body});
        return values;
    }();
    const auto path = temporaryFolder("orvanta-hostile-") + "/" + c.name + ".mdb";
    writeHostileFile(c, path);
    const uint64_t realPages = c.bytes.size() / kPageSize;
    std::optional<Database> db;
    try {
        db.emplace(Database::open(path));
        const std::vector<std::u16string> values = readData(*db);
        EXPECT_TRUE(c.error.empty()) << c.name << " read without an error";
        EXPECT_EQ(values, sound) << c.name;
    } catch (const StoreError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr(c.error.empty() ? "(no error expected)" : c.error)) << c.name;
    }
    if (db) {
        EXPECT_LE(db->pagesRead(), 2 * realPages) << c.name;
    }
    std::filesystem::remove(path);
}

// A search made ready on a thread of its own meets each file as a plain search does: the same
// titles, or the same error of the store; never a hang or a crash.
TEST_P(HostileFile, APreparedSearchFindsWhatAPlainOneFinds) {
    const HostileCase& c = GetParam();
    const auto path = temporaryFolder("orvanta-hostile-") + "/" + c.name + "-search.mdb";
    writeHostileFile(c, path);
    const auto found = [&](bool prepared) {
        std::string said;
        try {
            Connection connection;
            connection.SetConnectionString(jetConnectionString(path));
            if (prepared) connection.PrepareSearch(u"data", u"标题");
            Query query(&connection);
            for (const char16_t* keyword : {u"%题12%", u"%shiti%"}) {
                query.Close();
                query.ClearSql();
                query.AddSql(u"Select * from data where 标题 like :keyword");
                query.SetParameter(keyword);
                query.Open();
                said += std::to_string(query.RecordCount()) + ":";
                for (int r = 0; r < query.RecordCount(); ++r) said += toUtf8(query.FieldText(r, 1)) + ",";
            }
        } catch (const StoreError& e) {
            said += std::string("error: ") + e.what();
        }
        return said;
    };
    EXPECT_EQ(found(true), found(false)) << c.name;
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFile, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return info.param.name; });

#if !defined(_WIN32)
TEST(HostileFile, AFifoIsRefusedWithoutWaitingForAWriter) {
    const auto path = temporaryFolder("orvanta-hostile-") + "/fifo.mdb";
    std::filesystem::remove(path);
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    try {
        Database::open(path);
        FAIL() << "a FIFO opened";
    } catch (const StoreError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("is not a regular file"));
    }
    std::filesystem::remove(path);
}
#endif

TEST(HostileFile, AFolderIsRefused) { EXPECT_THROW(Database::open(temporaryFolder("orvanta-hostile-")), StoreError); }

// A file cut short while it is open: the reads that reach the missing pages fail with the
// store's error; nothing dies of a signal.
TEST(HostileFile, AFileThatShrinksWhileOpenRaises) {
    const auto path = temporaryFolder("orvanta-hostile-") + "/shrinking.mdb";
    writeEntryDatabase(path, collectionLikeEntries());
    Database db = Database::open(path);
    auto table = db.table(u"data");
    const auto rows = table->scan();
    std::filesystem::resize_file(path, 0);
    try {
        for (const auto& row : rows) table->text(row, 2);
        FAIL() << "every body read from an empty file";
    } catch (const StoreError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("has shrunk since it was opened"));
    }
    std::filesystem::remove(path);
}

}  // namespace
