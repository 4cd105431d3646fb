#pragma once

#include <array>
#include <cstdint>

#include "store/jet/layout.h"

namespace orvanta::store {

// Part of page 0 is hidden under RC4 with a fixed key; with the key fixed, that is an XOR with
// this keystream, header::kMaskLength bytes from header::kMaskStart.
const std::array<uint8_t, header::kMaskLength>& headerKeystream();

}  // namespace orvanta::store
