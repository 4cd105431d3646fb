#pragma once

#include <cstdint>
#include <vector>

#include "store/jet/jet_file.h"

namespace orvanta::store {

// The pages a usage map lists, ascending. The map is the row a row pointer names: type 0 keeps
// a start page and a bitmap inline, type 1 points to bitmap pages (0x05) of 32 736 pages each.
// A map may cover more pages than the file holds, but a page it lists past the end is damage and
// raises StoreError.
std::vector<uint32_t> readUsageMap(const JetFile& file, uint32_t rowPointer);

}  // namespace orvanta::store
