// jet-export FILE          prints the user tables of a Jet 4 database, one per line
// jet-export FILE TABLE    prints TABLE as JSON lines, one object per row, keys in column order
//
// Any failure ends the program with one line on standard error and a non-zero exit.

#include <cstdio>
#include <string>

#include "store/jet/database.h"
#include "store/jet/jet_text.h"
#include "tools/jet-export/row_json.h"

#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: jet-export FILE [TABLE]\n");
        return 2;
    }
    try {
        Database db = Database::open(argv[1]);
        TextOutput out([](const char* data, size_t size) { std::fwrite(data, 1, size, stdout); });
        if (argc == 2) {
            for (const auto& name : db.tableNames()) out.append(toUtf8(name) + "\n");
        } else {
            auto table = db.table(fromUtf8(argv[2]));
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
