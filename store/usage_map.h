#pragma once

#include <cstdint>
#include <vector>

#include "jet_file.h"

namespace orvanta::store {

// The pages a usage map lists, ascending. The map is the row a row pointer names: type 0 keeps
// a start page and a bitmap inline, type 1 points to bitmap pages (0x05) of 32 736 pages each.
// Pages beyond the end of the file are left out: a map may cover more than the file holds.
std::vector<uint32_t> readUsageMap(const JetFile& file, uint32_t rowPointer);

}  // namespace orvanta::store
