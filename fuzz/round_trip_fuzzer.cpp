// Entries made from the input -> the writer -> the reader -> the same entries. Titles of up to
// 255 code units, bodies from empty to 100 000 characters (400 000 in all), numbers in any
// order, NULLs. The
// writer may refuse an entry it cannot store (a number used twice, a U+FEFF clash) with a
// StoreError; anything it writes must read back exactly, or the target aborts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_main.h"
#include "store/jet/database.h"
#include "store/jet/jet_writer.h"
#include "store/jet/store_error.h"

using namespace orvanta::store;

namespace {

// Reads the input front to back; past the end it yields zeros.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t u32() { return u8() | (u8() << 8) | (u8() << 16) | (static_cast<uint32_t>(u8()) << 24); }
    char16_t unit() { return static_cast<char16_t>(u8() | (u8() << 8)); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Text of `length` units: a few units from the input, repeated, so that long bodies cost few
// input bytes; a low selector keeps many of them CJK or ASCII, where the format's modes differ.
std::u16string text(Input& in, size_t length) {
    const uint8_t kind = in.u8();
    std::u16string seed;
    for (int i = 0; i < 1 + kind % 8; ++i) {
        char16_t u = in.unit();
        if (kind & 0x10) u = static_cast<char16_t>(0x4E00 + u % 0x5000);  // CJK
        else if (kind & 0x20) u = static_cast<char16_t>(0x20 + u % 0x5F);  // ASCII
        seed.push_back(u);
    }
    // Doubled until long enough: a few copies of the buffer, not one step per character.
    std::u16string out = seed;
    out.reserve(length);
    while (out.size() < length) out.append(out, 0, std::min(out.size(), length - out.size()));
    out.resize(length);
    return out;
}

// Text an input may still make: a few bodies of the longest kind, each a chain of many
// long-value pages, reach every edge of the format; hundreds of them only slow the search.
constexpr size_t kTextBudget = 400000;

Entry entry(Input& in, size_t& budget) {
    Entry e;
    e.number = static_cast<int32_t>(in.u32());
    const uint8_t flags = in.u8();
    if (!(flags & 1)) e.title = text(in, in.u8());
    if (!(flags & 2)) {
        size_t length = in.u8();
        if (flags & 4) length = (length << 8 | in.u8()) % 4200;         // around one long-value row
        if (flags & 8) length = (length * 977 + in.u8()) % 100001;      // chains
        length = std::min(length, budget);
        budget -= length;
        e.body = text(in, length);
    }
    return e;
}

// Whether the value read back is the text written. Compared as bytes: the string's own compare
// goes unit by unit, which under coverage tracing costs more than everything else the target does.
bool sameText(const Value& read, const std::optional<std::u16string>& written) {
    if ((read.kind == Value::Kind::Null) != !written) return false;
    if (!written) return true;
    return read.text.size() == written->size() &&
           (written->empty() || std::memcmp(read.text.data(), written->data(), written->size() * sizeof(char16_t)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    std::vector<Entry> entries;
    size_t budget = kTextBudget;
    while (!in.done() && entries.size() < 600) entries.push_back(entry(in, budget));
    std::vector<uint8_t> bytes;
    try {
        bytes = buildEntryDatabase(entries);
    } catch (const StoreError&) {
        return 0;  // refused, naming the entry: nothing was written
    }
    Database db = Database::fromBytes(std::move(bytes));
    auto table = db.table(u"data");
    const auto rows = table->scan();
    if (rows.size() != entries.size()) std::abort();
    for (size_t r = 0; r < rows.size(); ++r) {
        const Entry& e = entries[r];
        const Value number = table->value(rows[r], 0), title = table->value(rows[r], 1), body = table->value(rows[r], 2);
        if (number.kind != Value::Kind::Integer || number.integer != e.number) std::abort();
        if (!sameText(title, e.title) || !sameText(body, e.body)) std::abort();
    }
    return 0;
}
