// A database on disk, as the program and jet-export open it: the input is an 8-byte prefix and
// the file's bytes. The prefix stretches the file to a larger apparent size (a sparse tail, up to
// the most pages a Jet 4 file can address) and may cut it while it is being read. Reading must
// end in the rows or a clean StoreError, at a cost set by the bytes, not by the declared size.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "fuzz/fuzz_file.h"
#include "fuzz/fuzz_main.h"
#include "store/jet/database.h"
#include "store/jet/store_error.h"
#include "tools/jet-export/row_json.h"

namespace {

uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    const uint32_t extraPages = u32(data) & 0xFFFFFF;
    const uint32_t cutAfterRows = u32(data + 4);  // 0: never
    data += 8;
    size -= 8;
    const std::string& path = writeFuzzFile(data, size, size + static_cast<uint64_t>(extraPages) * 4096);
    try {
        orvanta::store::Database db = orvanta::store::Database::open(path);
        TextOutput out([](const char*, size_t) {});
        uint32_t rows = 0;
        for (const auto& name : db.tableNames()) {
            auto table = db.table(name);
            RowJsonWriter json(*table);
            for (const auto& row : table->scan()) {
                if (++rows == cutAfterRows) {
                    std::error_code error;
                    std::filesystem::resize_file(path, (cutAfterRows >> 8) * 4096ull % (size + 1), error);
                }
                json.write(row, out);
                out.flushIfFull();
            }
        }
    } catch (const orvanta::store::StoreError&) {
    }
    return 0;
}
