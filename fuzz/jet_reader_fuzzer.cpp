// Open -> every table -> every row -> every value, on arbitrary bytes. Anything but a clean
// StoreError (a crash, a hang, a sanitizer report, another exception) is a finding.
//
// Built with -fsanitize=fuzzer it is a libFuzzer target; built without, it is a program that
// replays the files named on its command line, so every saved input is a regression test.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "database.h"
#include "query.h"
#include "store_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        orvanta::store::Database db = orvanta::store::Database::fromBytes(std::vector<uint8_t>(data, data + size));
        for (const auto& name : db.tableNames()) {
            auto table = db.table(name);
            for (const auto& row : table->scan())
                for (size_t c = 0; c < table->columns().size(); ++c) table->value(row, c);
        }
    } catch (const orvanta::store::StoreError&) {
    }
    return 0;
}

#if !defined(ORVANTA_LIBFUZZER)
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("replayed %d inputs\n", argc - 1);
    return 0;
}
#endif
