#pragma once

#include <cstdint>

#include "store/jet/byte_view.h"
#include "store/jet/jet_file.h"

namespace orvanta::store {

// A row pointer packs the page into the upper three bytes and the slot into the low byte.
inline uint32_t rowPointerPage(uint32_t pointer) { return pointer >> 8; }
inline uint32_t rowPointerSlot(uint32_t pointer) { return pointer & 0xFF; }

inline constexpr uint16_t kSlotDeleted = 0x8000;   // also marks the target of an overflow pointer
inline constexpr uint16_t kSlotOverflow = 0x4000;  // alone: the slot holds a pointer to the real row
inline constexpr uint16_t kSlotOffsetMask = 0x1FFF;
inline constexpr uint32_t kDataPageHeaderSize = 14;

// The slot table of a data page (type 0x01): row i ends where row i-1 starts, row 0 at the
// page end. Offsets are checked against the slot table and the page before any row is handed out.
class DataPage {
public:
    explicit DataPage(ByteView page);

    uint32_t owner() const { return page_.u32(4); }
    uint16_t slotCount() const { return slotCount_; }
    uint16_t slotFlags(uint16_t slot) const { return static_cast<uint16_t>(rawSlot(slot) & ~kSlotOffsetMask); }
    ByteView row(uint16_t slot) const;
    // Position of a row inside its page, for keeping a reference instead of a copy.
    void rowBounds(uint16_t slot, uint16_t& start, uint16_t& end) const;

private:
    uint16_t rawSlot(uint16_t slot) const { return page_.u16(kDataPageHeaderSize + 2u * slot); }

    ByteView page_;
    uint16_t slotCount_;
};

// The bytes of the row a pointer names, on a data page of any owner.
ByteView rowAtPointer(const JetFile& file, uint32_t pointer, const char* purpose);

}  // namespace orvanta::store
