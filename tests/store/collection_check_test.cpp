// The build's check of a collection to embed: it passes what the window can read whole and
// refuses, in one line, what the program could not carry or show.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "hostile_files.h"
#include "store/jet/layout.h"
#include "test_support.h"
#include "tools/make-collection/collection_check.h"

using namespace orvanta::store;
using namespace orvanta::store::testing;
using orvanta::collection::CollectionProblems;

namespace {

// Each case pairs a recipe that puts something at a path with the text the refusal must contain.
// The recipes start from one collection built in memory, then cut it, change a byte, stretch it or
// rename a table or column. The parameterized test runs the recipe, hands the path to
// CollectionProblems and compares the returned lines with the case.
struct CheckCase {
    std::string name;
    // Writes the file to check at the path given (or leaves it missing).
    std::function<void(const std::string& path)> make;
    std::string problem;  // what the one line must say; empty: the check passes
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of the struct's raw bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// Built on the first call and shared by the cases after that, so a caller that wants to alter the
// bytes must take a copy.
const std::vector<uint8_t>& soundCollection() {
    static const std::vector<uint8_t> bytes = buildEntryDatabase(collectionLikeEntries());
    return bytes;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The returned function owns its bytes, because it runs long after the list of cases was built. A
// stretchedTo of 0 leaves the file at its written size.
std::function<void(const std::string&)> bytesOf(std::vector<uint8_t> bytes, uint64_t stretchedTo = 0) {
    return [bytes = std::move(bytes), stretchedTo](const std::string& path) {
        writeBytes(path, bytes);
        // writeBytes has closed its stream by now; on Windows stretchSparse opens the file without
        // sharing, which an open handle would defeat.
        if (stretchedTo) stretchSparse(path, stretchedTo);
    };
}

// Cuts on a page boundary, so no part page is left; pages must not exceed what the collection
// holds.
std::vector<uint8_t> firstPages(size_t pages) {
    const auto& bytes = soundCollection();
    return {bytes.begin(), bytes.begin() + static_cast<long>(pages * kPageSize)};
}

// The entry table's second data page marked as a page of another type, as one changed byte does.
std::vector<uint8_t> secondDataPageRetyped() {
    std::vector<uint8_t> bytes = soundCollection();
    int seen = 0;
    // The count goes up only on a data page whose byte 4 is 5, so the first match is passed over,
    // the second is retyped and later ones stay as they are.
    for (size_t at = 0; at < bytes.size(); at += kPageSize)
        if (bytes[at] == kDataPage && bytes[at + 4] == 5 && ++seen == 2) bytes[at] = 0;
    return bytes;
}

WriterOptions poemsTable() {
    WriterOptions options;
    options.names.table = u"poems";
    return options;
}

// The table keeps its default name, so the check gets past the table and stops at the column.
WriterOptions untitled() {
    WriterOptions options;
    options.names.title = u"题目";
    return options;
}

std::vector<CheckCase> checkCases() {
    // 1073741824 bytes, the limit the messages quote, or 262144 pages of 4096. A file of exactly
    // this size is within the limit and is refused for its unread pages instead.
    const uint64_t gib = uint64_t(1) << 30;
    const size_t pages = soundCollection().size() / kPageSize;
    return {
        {"sound", bytesOf(soundCollection()), ""},
        {"stretched_by_a_spare_mebibyte", bytesOf(soundCollection(), soundCollection().size() + (1u << 20)), ""},
        {"missing", [](const std::string&) {}, "does not exist"},
        {"a_folder", [](const std::string& path) { std::filesystem::create_directory(path); }, "is not a file"},
        {"cut_to_half", bytesOf(firstPages(pages / 2)), "cannot be read as the program reads it: page "},
        {"second_data_page_retyped", bytesOf(secondDataPageRetyped()),
         "cannot be read as the program reads it: page "},
        {"sparse_1_gib", bytesOf(soundCollection(), gib),
         "is 1024.0 MiB (262144 pages), but reading every entry reaches only "},
        {"sparse_2_gib", bytesOf(soundCollection(), 2 * gib),
         "is 2048.0 MiB (2147483648 bytes); a program can carry a collection of at most 1024.0 MiB (1073741824 bytes)"},
        {"one_byte_over_the_limit", bytesOf(soundCollection(), gib + kPageSize), "a program can carry a collection of at most"},
        {"not_a_database", bytesOf(std::vector<uint8_t>(8 * kPageSize, 0x41)), "cannot be read as the program reads it"},
        {"no_table_data", bytesOf(buildEntryDatabase(collectionLikeEntries(), poemsTable())), "has no table 'data'"},
        {"no_title_column", bytesOf(buildEntryDatabase(collectionLikeEntries(), untitled())), "lacks, in table 'data', the Text column '标题'"},
    };
}

class CollectionCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CollectionCheck, PassesWhatTheWindowReadsWholeAndRefusesTheRestInOneLine) {
    const CheckCase& c = GetParam();
    const std::string path = temporaryFolder("orvanta-check-") + "/" + c.name + ".mdb";
    c.make(path);
    const std::vector<std::string> problems = CollectionProblems(path);
    if (c.problem.empty()) {
        EXPECT_THAT(problems, ::testing::IsEmpty()) << c.name;
    } else {
        // An assertion that ends the test here, since the lines below index problems[0].
        ASSERT_EQ(problems.size(), 1u) << c.name;
        EXPECT_THAT(problems[0], ::testing::HasSubstr(c.problem)) << c.name;
        EXPECT_THAT(problems[0], ::testing::StartsWith("'" + path + "'")) << c.name;
        EXPECT_EQ(problems[0].find('\n'), std::string::npos) << c.name;
    }
    // Also fits the cases without a regular file: remove returns false for a missing path and
    // deletes an empty folder.
    std::filesystem::remove(path);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CollectionCheck, ::testing::ValuesIn(checkCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
