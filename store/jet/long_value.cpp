#include "store/jet/long_value.h"

#include <string>
#include <unordered_set>

#include "store/jet/data_page.h"
#include "store/jet/jet_header.h"

namespace orvanta::store {

void ChainOwners::claim(uint32_t pointer, uint64_t row, ByteView field) {
    const auto [owner, added] = owners_.emplace(pointer, row);
    if (!added && owner->second != row)
        field.fail("the long value chain starting at page " + std::to_string(rowPointerPage(pointer)) + " row " +
                   std::to_string(rowPointerSlot(pointer)) + " is reached from a second row");
}

std::vector<uint8_t> readLongValue(const JetFile& file, ByteView field, LongValueOwner owner) {
    std::vector<uint8_t> scratch;
    ByteView data = longValueBytes(file, field, scratch, owner);
    if (data.data() == scratch.data()) return scratch;
    return std::vector<uint8_t>(data.data(), data.data() + data.size());
}

ByteView longValueBytes(const JetFile& file, ByteView field, std::vector<uint8_t>& scratch, LongValueOwner owner) {
    const uint32_t word = field.u32(longvalue::kLengthWord);
    const uint32_t length = word & ~longvalue::kKindMask;
    const uint32_t kind = word & longvalue::kKindMask;
    if (kind == longvalue::kInline) return field.slice(longvalue::kFieldHeaderSize, length);
    const uint32_t pointer = field.u32(longvalue::kPointer);
    if (kind == longvalue::kSingleRow) return rowAtPointer(file, pointer, "a long value").slice(0, length);
    if (kind != longvalue::kChain) field.fail("long value of unknown kind 0xC0");
    if (owner.owners) owner.owners->claim(pointer, owner.row, field);

    // A chain can never hold more than the file does; a larger claim is damage, not a reason
    // to allocate. Nothing is reserved from the claim: the value grows by what the chain yields.
    if (length > static_cast<uint64_t>(file.pageCount()) * kPageSize)
        field.fail("long value claims " + std::to_string(length) + " bytes, more than the file holds");
    std::vector<uint8_t>& out = scratch;
    out.clear();
    // Each row of the chain is visited once: a link back to a row already read is a loop.
    std::unordered_set<uint32_t> visited;
    uint32_t next = pointer;
    while (out.size() < length) {
        if (next == 0)
            field.fail("long value chain ends after " + std::to_string(out.size()) + " of " + std::to_string(length) + " bytes");
        if (!visited.insert(next).second)
            throw StoreError("page " + std::to_string(rowPointerPage(next)) + ": long value chain comes back to row " +
                             std::to_string(rowPointerSlot(next)) + ", which it has read already");
        ByteView row = rowAtPointer(file, next, "a long value chain");
        next = row.u32(longvalue::kChainNext);
        ByteView chunk = row.from(longvalue::kChainData);
        if (chunk.empty()) row.fail("empty link in a long value chain");
        size_t take = std::min<size_t>(chunk.size(), length - out.size());
        out.insert(out.end(), chunk.data(), chunk.data() + take);
    }
    return ByteView(out.data(), out.size());
}

}  // namespace orvanta::store
