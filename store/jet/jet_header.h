#pragma once

#include <array>
#include <cstdint>

namespace orvanta::store {

inline constexpr uint32_t kPageSize = 4096;
inline constexpr uint32_t kJet4Version = 1;
inline constexpr uint32_t kHeaderMaskStart = 0x18;
inline constexpr uint32_t kHeaderMaskLength = 128;
inline constexpr uint32_t kDatabaseKeyOffset = 0x3E;
inline constexpr uint32_t kCreationDateOffset = 0x72;

// Part of page 0 is hidden under RC4 with a fixed key; with the key fixed, that is an XOR with
// this keystream.
const std::array<uint8_t, kHeaderMaskLength>& headerKeystream();

// Page types, the first byte of every page.
enum PageType : uint8_t {
    kHeaderPage = 0x00,
    kDataPage = 0x01,
    kTableDefinitionPage = 0x02,
    kIndexNodePage = 0x03,
    kIndexLeafPage = 0x04,
    kUsageBitmapPage = 0x05,
};

// Owner field of long-value pages: the ASCII bytes "LVAL".
inline constexpr uint32_t kLongValueOwner = 0x4C41564C;

}  // namespace orvanta::store
