#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "store/jet/byte_view.h"
#include "store/jet/jet_file.h"

namespace orvanta::store {

// Memo and OLE fields hold a 12-byte header in the row: a length whose top two bits say where
// the value lives (0x80 inline after the header, 0x40 one long-value row, 0x00 a chain of rows
// that each start with a pointer to the next), and a row pointer.

// Which row each long-value chain read so far belongs to. A chain is one row's own: reached from
// a second row it is refused, so one chain cannot be made to count for every row of a table.
// (A value in one long-value row costs at most that row, and is not recorded.)
class ChainOwners {
public:
    // Records that the chain starting at pointer belongs to row; raises on field when another
    // row has it already.
    void claim(uint32_t pointer, uint64_t row, ByteView field);

private:
    std::unordered_map<uint32_t, uint64_t> owners_;
};

// The reading row, for recording whose chain is read; none where no record is kept.
struct LongValueOwner {
    ChainOwners* owners = nullptr;
    uint64_t row = 0;
};

std::vector<uint8_t> readLongValue(const JetFile& file, ByteView field, LongValueOwner owner = {});
// The same without a copy where the value lies in one place (inline or one row): a view into
// the file. A chain is gathered into scratch, which the view then points into.
ByteView longValueBytes(const JetFile& file, ByteView field, std::vector<uint8_t>& scratch, LongValueOwner owner = {});

}  // namespace orvanta::store
