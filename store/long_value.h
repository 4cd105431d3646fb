#pragma once

#include <cstdint>
#include <vector>

#include "byte_view.h"
#include "jet_file.h"

namespace orvanta::store {

// Memo and OLE fields hold a 12-byte header in the row: a length whose top two bits say where
// the value lives (0x80 inline after the header, 0x40 one long-value row, 0x00 a chain of rows
// that each start with a pointer to the next), and a row pointer.
std::vector<uint8_t> readLongValue(const JetFile& file, ByteView field);

}  // namespace orvanta::store
