#pragma once

#include <cstdint>
#include <vector>

#include "store/jet/byte_view.h"
#include "store/jet/jet_file.h"

namespace orvanta::store {

// Memo and OLE fields hold a 12-byte header in the row: a length whose top two bits say where
// the value lives (0x80 inline after the header, 0x40 one long-value row, 0x00 a chain of rows
// that each start with a pointer to the next), and a row pointer.
std::vector<uint8_t> readLongValue(const JetFile& file, ByteView field);
// The same without a copy where the value lies in one place (inline or one row): a view into
// the file. A chain is gathered into scratch, which the view then points into.
ByteView longValueBytes(const JetFile& file, ByteView field, std::vector<uint8_t>& scratch);

}  // namespace orvanta::store
