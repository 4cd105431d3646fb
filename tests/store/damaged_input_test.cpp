#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <random>

#include "store/jet/byte_writer.h"
#include "store/jet/database.h"
#include "store/jet/layout.h"
#include "store/jet/jet_text.h"
#include "store/jet/store_error.h"
#include "test_support.h"

using namespace orvanta::store;
using namespace orvanta::store::testing;

namespace {

// Reads everything a database offers, as the program and jet-export do: one line per row,
// the table's name and every value's display text.
std::vector<std::string> readEverything(std::vector<uint8_t> bytes) {
    std::vector<std::string> rows;
    Database db = Database::fromBytes(std::move(bytes));
    for (const auto& name : db.tableNames()) {
        auto table = db.table(name);
        for (const auto& location : table->scan()) {
            std::string row = toUtf8(name);
            for (size_t c = 0; c < table->columns().size(); ++c) row += "\t" + toUtf8(displayText(table->value(location, c)));
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// The files damaged below: one the writer makes, with long values and a chain, and three Access
// made (overflow rows, many tables, many types).
const char* const kWriterSeed = "writer";

class DamagedInput : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (std::string(GetParam()) == kWriterSeed) {
            std::vector<Entry> entries = numberedEntries(40);
            entries.push_back({41, u"长", std::u16string(3000, u'月')});  // one long-value row
            entries.push_back({42, u"链", std::u16string(5000, u'星')});  // a chain
            good = buildEntryDatabase(entries);
            for (const Entry& e : entries)
                sourceRows.push_back("data\t" + std::to_string(e.number) + "\t" + toUtf8(*e.title) + "\t" + toUtf8(*e.body));
        } else {
            REQUIRE_FIXTURE(path, GetParam());
            good = readBytes(path);
        }
        ASSERT_FALSE(readEverything(good).empty());
    }
    std::vector<uint8_t> good;
    std::vector<std::string> sourceRows;  // for the writer's file: the rows it was made from
};

INSTANTIATE_TEST_SUITE_P(Seeds, DamagedInput,
                         ::testing::Values(kWriterSeed, "overflowTestV2000.mdb", "test2V2000.mdb", "functionsV2000.mdb"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// Each damaged variant must either read or raise StoreError: no crash, no hang, no other
// exception. Run under the sanitizers, this also proves nothing is read out of bounds.
TEST_P(DamagedInput, ByteFlipsReadOrRaiseTheStoreError) {
    std::mt19937 random(20100818);
    size_t raised = 0, read = 0;
    for (int variant = 0; variant < 300; ++variant) {
        std::vector<uint8_t> bytes = good;
        const int flips = 1 + variant % 16;
        for (int f = 0; f < flips; ++f) {
            // Most flips land in the pages that matter: catalog, definitions, first data.
            size_t limit = variant % 3 == 0 ? bytes.size() : std::min<size_t>(bytes.size(), 8 * 4096);
            bytes[random() % limit] ^= static_cast<uint8_t>(1 + random() % 255);
        }
        try {
            readEverything(std::move(bytes));
            ++read;
        } catch (const StoreError&) {
            ++raised;
        }
    }
    EXPECT_GT(raised, 0u);
    EXPECT_GT(read, 0u);
}

// A cut that leaves no header, a part page, or none of the catalog must raise, with a message
// that names the page or the cause.
TEST_P(DamagedInput, TruncationsThatLoseTheCatalogOrPartOfAPageRaise) {
    for (size_t cut : {size_t(0), size_t(1), size_t(4095), size_t(4096), size_t(2 * 4096), good.size() - 2048,
                       good.size() - 1}) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(cut));
        try {
            readEverything(std::move(bytes));
            ADD_FAILURE() << "cut to " << cut << " bytes read without an error";
        } catch (const StoreError& e) {
            EXPECT_THAT(e.what(), ::testing::AnyOf(::testing::HasSubstr("page"), ::testing::HasSubstr("too short")))
                << "cut to " << cut;
        }
    }
}

// A cut at a page boundary past the catalog may leave something readable; whatever reads must
// be rows the whole file holds, in the same order, never rows made up from what is missing.
// The writer's file is held to the rows it was made from; an Access-made one to what the whole
// file reads.
TEST_P(DamagedInput, TruncationsAtPageBoundariesReadOnlyTrueRowsOrRaise) {
    const std::vector<std::string> whole = sourceRows.empty() ? readEverything(good) : sourceRows;
    const size_t pages = good.size() / 4096;
    for (size_t keep : {size_t(3), size_t(5), pages / 2, pages - 1}) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<long>(keep * 4096));
        try {
            const std::vector<std::string> read = readEverything(std::move(bytes));
            ASSERT_LE(read.size(), whole.size()) << "cut to " << keep << " pages";
            EXPECT_TRUE(std::equal(read.begin(), read.end(), whole.begin())) << "cut to " << keep << " pages";
        } catch (const StoreError& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr("page")) << "cut to " << keep << " pages";
        }
    }
}

TEST(DamagedChain, LoopingChainsRaiseNamingThePageAndRow) {
    // A long-value chain whose pointer names its own row.
    std::vector<Entry> entries = {{1, u"链", std::u16string(5000, u'星')}};
    std::vector<uint8_t> bytes = buildEntryDatabase(entries);
    // The chain's first page is page 6 (long values come first); make its next pointer loop.
    const uint32_t chainPage = 6;
    const ByteWriter page(bytes.data() + chainPage * kPageSize, kPageSize, chainPage);
    const uint16_t rowStart = page.view().u16(datapage::kHeaderSize);  // slot 0
    page.u32(rowStart + longvalue::kChainNext, rowPointer(chainPage, 0));
    Database db = Database::fromBytes(bytes);
    auto table = db.table(u"data");
    auto rows = table->scan();
    try {
        table->value(rows[0], 2);
        FAIL() << "a looping chain read without an error";
    } catch (const StoreError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("page 6: long value chain comes back to row 0")) << e.what();
    }
}

}  // namespace
