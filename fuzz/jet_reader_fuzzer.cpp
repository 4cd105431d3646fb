// Bytes in memory -> every table -> every row as JSON lines, as jet-export formats them, and
// every value through the reader's own decoding. Anything but a clean StoreError (a crash, a
// hang, a sanitizer report, another exception) is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_main.h"
#include "store/jet/database.h"
#include "store/jet/store_error.h"
#include "tools/jet-export/row_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        orvanta::store::Database db = orvanta::store::Database::fromBytes(std::vector<uint8_t>(data, data + size));
        TextOutput out([](const char*, size_t) {});
        for (const auto& name : db.tableNames()) {
            auto table = db.table(name);
            RowJsonWriter json(*table);
            for (const auto& row : table->scan()) {
                json.write(row, out);
                out.flushIfFull();
                for (size_t c = 0; c < table->columns().size(); ++c) table->value(row, c);
            }
        }
    } catch (const orvanta::store::StoreError&) {
    }
    return 0;
}
