/*
 * Locates fixtures, reads files whole and creates databases in a temporary folder for the store
 * tests. The folder's name is fixed once per process, so tests in one process that use the same
 * prefix and file name share a path.
 */
#include "test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "store/jet/jet_text.h"

#if defined(_WIN32)
#include <process.h>
#else
#include <unistd.h>
#endif

namespace orvanta::store::testing {
namespace {

long processId() {
#if defined(_WIN32)
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
}

}  // namespace

std::string fixturePath(const std::string& name) {
    std::filesystem::path path = std::filesystem::path(ORVANTA_FIXTURE_DIR) / name;
    return std::filesystem::exists(path) ? path.string() : std::string();
}

bool missingFixturesFail() {
    // getenv gives null when the variable is unset, so that is tested before the string is built.
    // The match is exact: CI=1 does not count.
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

std::vector<uint8_t> readBytes(const std::string& path) {
    // Binary mode stops Windows from translating line ends. A file that cannot be opened gives an
    // empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One folder per test process, named by its process id as well: tests run as parallel
// processes, and a random device need not differ between them everywhere.
std::string temporaryFolder(const std::string& prefix) {
    static const std::string suffix = std::to_string(processId()) + "-" + std::to_string(std::random_device()());
    auto dir = std::filesystem::temp_directory_path() / (prefix + suffix);
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::string writeTemporaryDatabase(const std::vector<Entry>& entries, const std::string& name) {
    auto path = (std::filesystem::path(temporaryFolder("orvanta-tests-")) / name).string();
    writeEntryDatabase(path, entries);
    return path;
}

std::vector<Entry> numberedEntries(int count) {
    std::vector<Entry> entries;
    // A count of zero or less gives an empty list.
    for (int i = 1; i <= count; ++i)
        entries.push_back({i, fromUtf8("title " + std::to_string(i)), fromUtf8("body " + std::to_string(i))});
    return entries;
}

}  // namespace orvanta::store::testing
