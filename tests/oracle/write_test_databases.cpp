// write-test-databases DIR: writes one database per writer case into DIR, for the oracles, one
// whose columns have other names and one whose table name is Chinese.
#include <cstdio>
#include <filesystem>

#include "../store/writer_cases.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write-test-databases DIR\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    const std::filesystem::path folder(argv[1]);
    for (const auto& c : orvanta::store::testing::writerCases())
        orvanta::store::writeEntryDatabase((folder / (c.name + ".mdb")).string(), c.entries);
    // Table data with other column names: not a collection the program can embed.
    orvanta::store::WriterOptions renamed;
    renamed.names = {u"data", u"id", u"name", u"text"};
    orvanta::store::writeEntryDatabase((folder / "renamed_columns.mdb").string(), {{1, u"标题", u"正文"}}, renamed);
    // A table whose name is Chinese, as a command line must carry it on every platform.
    orvanta::store::WriterOptions chinese;
    chinese.names.table = u"诗词";
    orvanta::store::writeEntryDatabase((folder / "chinese_table_name.mdb").string(), {{1, u"静夜思", u"床前明月光"}}, chinese);
    return 0;
}
