// make-collection OUTPUT [--fortunes FILE]... [--tsv FILE]...
//     Builds the entry database from poems: fortune files (each poem a title line in 《》, an
//     author line and its verses, poems separated by "%") and TSV files (title, author, verses,
//     one poem a line, fields separated by tabs). Entries are numbered from 1 in input order.
//     Without inputs it reads Debian's fortunes-zh: tang300, then song100.
// make-collection --check FILE
//     Exits non-zero, saying what is wrong, unless the program can carry FILE and read it whole:
//     a Jet 4 database of at most 1 GiB with table `data` and its columns 编号 (Long), 标题 (Text)
//     and 内容 (Memo), every row read through the window's statements, no far larger than that.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "store/jet/jet_writer.h"
#include "tools/make-collection/collection_check.h"
#include "tools/make-collection/poems.h"

using namespace orvanta::store;
using namespace orvanta::collection;

namespace {

int check(const std::string& path) {
    const std::vector<std::string> problems = CollectionProblems(path);
    for (const std::string& problem : problems) std::fprintf(stderr, "make-collection: %s\n", problem.c_str());
    return problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::string(argv[1]) == "--check") return check(argv[2]);
        if (argc < 2 || argv[1][0] == '-') {
            std::fprintf(stderr, "usage: make-collection OUTPUT [--fortunes FILE]... [--tsv FILE]...\n"
                                 "       make-collection --check FILE\n");
            return 2;
        }
        std::vector<Poem> poems;
        bool anySource = false;
        for (int i = 2; i < argc; i += 2) {
            std::string option = argv[i];
            if (i + 1 >= argc || (option != "--fortunes" && option != "--tsv")) {
                std::fprintf(stderr, "make-collection: unknown option '%s'\n", argv[i]);
                return 2;
            }
            auto more = option == "--tsv" ? readTsv(argv[i + 1]) : readFortunes(argv[i + 1]);
            poems.insert(poems.end(), more.begin(), more.end());
            anySource = true;
        }
        if (!anySource)
            for (const char* source : kDefaultSources) {
                auto more = readFortunes(source);
                poems.insert(poems.end(), more.begin(), more.end());
            }

        const std::vector<Entry> entries = entriesOf(poems);
        WriterOptions options;
        // A fixed stamp keeps the build reproducible; SOURCE_DATE_EPOCH moves it.
        double epoch = 1281830400;  // 2010-08-15
        if (const char* s = std::getenv("SOURCE_DATE_EPOCH"); s && *s) epoch = std::atof(s);
        options.creationDate = epoch / 86400.0 + 25569.0;
        writeEntryDatabase(argv[1], entries, options);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-collection: %s\n", e.what());
        return 1;
    }
}
