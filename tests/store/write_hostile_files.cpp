// write-hostile-files DIR: writes every hostile case into DIR as NAME.mdb, sparse where the case
// says, for measuring a reader against them and for seeding the fuzzers.
#include <cstdio>
#include <filesystem>

#include "hostile_files.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write-hostile-files DIR\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    for (const auto& c : orvanta::store::testing::hostileCases()) {
        const auto path = std::filesystem::path(argv[1]) / (c.name + ".mdb");
        orvanta::store::testing::writeHostileFile(c, path.string());
        std::printf("%s\n", path.string().c_str());
    }
    return 0;
}
