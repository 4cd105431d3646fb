// write-test-databases DIR: writes one database per writer case into DIR, for the oracles.
#include <cstdio>
#include <filesystem>

#include "../store/writer_cases.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write-test-databases DIR\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    for (const auto& c : orvanta::store::testing::writerCases())
        orvanta::store::writeEntryDatabase((std::filesystem::path(argv[1]) / (c.name + ".mdb")).string(), c.entries);
    return 0;
}
