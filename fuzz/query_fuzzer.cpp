// The query layer over a database on disk: the connection opens it and prepares the title
// search on its own thread, the three statements run, the title search takes a fuzzed pattern,
// the cursor moves and reads fields. The input is a 2-byte pattern length, the pattern
// (UTF-16LE), a byte of cursor moves, then the file's bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_file.h"
#include "fuzz/fuzz_main.h"
#include "store/connection.h"
#include "store/jet/store_error.h"
#include "store/query.h"

using namespace orvanta::store;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const size_t units = std::min<size_t>(data[0] | (data[1] << 8), (size - 3) / 2);
    std::u16string pattern;
    for (size_t i = 0; i < units; ++i) pattern.push_back(static_cast<char16_t>(data[2 + 2 * i] | (data[3 + 2 * i] << 8)));
    const uint8_t moves = data[2 + 2 * units];
    const size_t skip = 3 + 2 * units;
    const std::string& path = writeFuzzFile(data + skip, size - skip);

    Connection connection;
    connection.SetConnectionString(jetConnectionString(path));
    Query query(&connection);
    const std::u16string statements[] = {u"Select * from data", u"Select 编号,标题,内容 from data",
                                         u"Select * from data where 标题 like :keyword"};
    try {
        connection.PrepareSearch(u"data", u"标题");  // as the window does once the list is filled
    } catch (const StoreError&) {
    }
    for (const auto& statement : statements) {
        try {
            query.Close();
            query.ClearSql();
            query.AddSql(statement);
            query.SetParameter(u"%" + pattern + u"%");
            query.Open();
            for (int step = 0; step < 8; ++step) {
                switch ((moves >> step) & 3) {
                    case 0: query.Next(); break;
                    case 1: query.Prior(); break;
                    case 2: query.MoveBy(step % 2 ? 1 : -1); break;
                    case 3: query.Last(); break;
                }
                for (int f = 0; f < query.FieldCount(); ++f) query.FieldText(f);
            }
        } catch (const StoreError&) {
        }
    }
    return 0;
}
