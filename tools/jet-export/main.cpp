// jet-export FILE          prints the user tables of a Jet 4 database, one per line (a backslash
//                          doubled, control characters and unpaired surrogates as \uXXXX)
// jet-export FILE TABLE    prints TABLE as JSON lines, one object per row, keys in column order;
//                          TABLE is a name as it is or as the listing prints it
//
// Any failure ends the program with one line on standard error and a non-zero exit.

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "store/jet/database.h"
#include "store/jet/jet_text.h"
#include "tools/jet-export/listed_name.h"
#include "tools/jet-export/row_json.h"

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>
#endif

using namespace orvanta::store;

namespace {

// A reader at the other end of a pipe takes the output in the pipe's buffer: a larger one means
// fewer switches between the two processes. Best effort.
void widenPipe(std::FILE* stream) {
#if defined(__linux__) && defined(F_SETPIPE_SZ)
    ::fcntl(fileno(stream), F_SETPIPE_SZ, 1 << 20);
#else
    (void)stream;
#endif
}

// The command line as UTF-8. Windows hands a program its arguments in the ANSI code page, where
// a Chinese table name may not survive: there they are taken from the UTF-16 command line.
std::vector<std::string> arguments(int argc, char** argv) {
#if defined(_WIN32)
    (void)argv;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; wide && i < count; ++i)
        args.push_back(toUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(wide[i]), std::wcslen(wide[i]))));
    LocalFree(wide);
    if (static_cast<int>(args.size()) == argc) return args;
#endif
    return std::vector<std::string>(argv, argv + argc);
}

// The table an argument names: a name as it is, else the name whose listed form it is.
std::u16string tableNameFor(const Database& db, const std::string& argument) {
    const std::u16string asGiven = fromUtf8(argument);
    for (const auto& name : db.tableNames())
        if (name == asGiven) return asGiven;
    return tableNameFromListing(argument);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);  // the output is UTF-8 with \n line ends, byte for byte
#endif
    const std::vector<std::string> args = arguments(argc, argv);
    if (args.size() != 2 && args.size() != 3) {
        std::fprintf(stderr, "usage: jet-export FILE [TABLE]\n");
        return 2;
    }
    try {
        Database db = Database::open(args[1]);
        TextOutput out([](const char* data, size_t size) { std::fwrite(data, 1, size, stdout); });
        if (args.size() == 2) {
            for (const auto& name : db.tableNames()) out.append(listedTableName(name) + "\n");
        } else {
            auto table = db.table(tableNameFor(db, args[2]));
            widenPipe(stdout);
            RowJsonWriter writer(*table);
            for (const RowLocation& row : table->scan()) {
                writer.write(row, out);
                out.flushIfFull();
            }
        }
        out.flush();
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fprintf(stderr, "jet-export: cannot write the output\n");
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jet-export: %s\n", e.what());
        return 1;
    }
}
