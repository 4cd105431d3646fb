#pragma once

#include <cstdint>

#include "store/jet/byte_view.h"
#include "store/jet/jet_file.h"
#include "store/jet/layout.h"

namespace orvanta::store {

// The slot table of a data page (type 0x01): row i ends where row i-1 starts, row 0 at the
// page end. Offsets are checked against the slot table and the page before any row is handed out.
class DataPage {
public:
    explicit DataPage(ByteView page);

    uint32_t owner() const { return page_.u32(page::kOwner); }
    uint16_t slotCount() const { return slotCount_; }
    uint16_t slotFlags(uint16_t slot) const { return static_cast<uint16_t>(rawSlot(slot) & ~datapage::kSlotOffsetMask); }
    ByteView row(uint16_t slot) const;
    // Position of a row inside its page, for keeping a reference instead of a copy.
    void rowBounds(uint16_t slot, uint16_t& start, uint16_t& end) const;

private:
    uint16_t rawSlot(uint16_t slot) const { return page_.u16(datapage::kHeaderSize + 2u * slot); }

    ByteView page_;
    uint16_t slotCount_;
};

// The bytes of the row a pointer names, on a data page of any owner.
ByteView rowAtPointer(const JetFile& file, uint32_t pointer, const char* purpose);

}  // namespace orvanta::store
