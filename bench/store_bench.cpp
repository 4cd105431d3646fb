// Store benchmarks, each beside the tool a user would pick instead, in one run:
//   writing the collection       vs loading the same rows into SQLite (one transaction)
//   opening the title search     vs SQLite's LIKE over the same rows in memory
// Inputs come from scripts/make-large-collections: ORVANTA_BENCH_TSV and ORVANTA_BENCH_MDB.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "store/jet/jet_text.h"
#include "store/jet/jet_writer.h"
#include "store/query.h"
#include "tools/make-collection/poems.h"

using namespace orvanta::store;

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    if (!v) throw std::runtime_error(std::string(name) + " is not set");
    return v;
}

const std::vector<Entry>& entries() {
    static const std::vector<Entry> all = orvanta::collection::entriesOf(orvanta::collection::readTsv(env("ORVANTA_BENCH_TSV")));
    return all;
}

std::string tempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// Loads the entries into a fresh SQLite database (a file, or ":memory:"), in one transaction.
sqlite3* loadIntoSqlite(const std::string& path) {
    sqlite3* db = nullptr;
    check(sqlite3_open(path.c_str(), &db), db);
    check(sqlite3_exec(db, "CREATE TABLE data (编号 INTEGER PRIMARY KEY, 标题 TEXT, 内容 TEXT)", nullptr, nullptr, nullptr), db);
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* insert = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO data VALUES (?, ?, ?)", -1, &insert, nullptr), db);
    for (const Entry& e : entries()) {
        sqlite3_bind_int(insert, 1, e.number);
        sqlite3_bind_text16(insert, 2, e.title->data(), static_cast<int>(e.title->size() * 2), SQLITE_STATIC);
        sqlite3_bind_text16(insert, 3, e.body->data(), static_cast<int>(e.body->size() * 2), SQLITE_STATIC);
        check(sqlite3_step(insert), db);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    return db;
}

void BM_WriteCollection(benchmark::State& state) {
    const std::string path = tempPath("orvanta-bench.mdb");
    const auto& all = entries();  // read before the clock starts
    for (auto _ : state) writeEntryDatabase(path, all);
    state.counters["entries"] = static_cast<double>(entries().size());
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

void BM_SqliteLoad(benchmark::State& state) {
    const std::string path = tempPath("orvanta-bench.sqlite");
    entries();  // read before the clock starts
    for (auto _ : state) {
        std::filesystem::remove(path);
        sqlite3_close(loadIntoSqlite(path));
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    std::filesystem::remove(path);
}

// Chinese keywords, then letters that only pinyin can find (zzz: the initials of a few titles).
const char* const kKeywords[] = {"月", "黄鹤楼", "%", "zzz", "jys", "libai", "huanghelou"};

// The title search as the window runs it, on a connection that stays open (titles are decoded
// once per connection, as in the program).
void BM_TitleSearch(benchmark::State& state) {
    static Connection connection;
    static Query query(&connection);
    if (!connection.Connected()) {
        connection.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + env("ORVANTA_BENCH_MDB"));
        query.AddSql(u"Select * from data");
        query.Open();  // first open scans the table
        query.Close();
        query.ClearSql();
        query.AddSql(u"Select * from data where 标题 like :keyword");
        query.SetParameter(u"%%");
        query.Open();  // first search folds the titles
    }
    const std::u16string pattern = u"%" + fromUtf8(kKeywords[state.range(0)]) + u"%";
    int count = 0;
    for (auto _ : state) {
        query.Close();
        query.ClearSql();
        query.AddSql(u"Select * from data where 标题 like :keyword");
        query.SetParameter(pattern);
        query.Open();
        count = query.RecordCount();
        benchmark::DoNotOptimize(count);
    }
    state.SetLabel(kKeywords[state.range(0)]);
    state.counters["rows"] = count;
}

// SQLite in memory: prepare, bind, step through every matching row (cursor ready, count known).
void BM_SqliteTitleSearch(benchmark::State& state) {
    static sqlite3* db = loadIntoSqlite(":memory:");
    const std::string pattern = std::string("%") + kKeywords[state.range(0)] + "%";
    int count = 0;
    for (auto _ : state) {
        sqlite3_stmt* select = nullptr;
        check(sqlite3_prepare_v2(db, "SELECT * FROM data WHERE 标题 LIKE ?", -1, &select, nullptr), db);
        sqlite3_bind_text(select, 1, pattern.c_str(), -1, SQLITE_STATIC);
        count = 0;
        while (sqlite3_step(select) == SQLITE_ROW) ++count;
        sqlite3_finalize(select);
        benchmark::DoNotOptimize(count);
    }
    state.SetLabel(kKeywords[state.range(0)]);
    state.counters["rows"] = count;
}

}  // namespace

BENCHMARK(BM_WriteCollection)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteLoad)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TitleSearch)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteTitleSearch)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
