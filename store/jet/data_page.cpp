/*
 * Finds rows on a data page through the slot table behind its header. The constructor checks page
 * type and table size, rowBounds turns a slot into checked offsets, and rowAtPointer loads the
 * page a pointer names and takes the same path.
 */
#include "store/jet/data_page.h"

#include "store/jet/jet_header.h"

namespace orvanta::store {

DataPage::DataPage(ByteView page) : page_(page) {
    if (page.u8(page::kType) != kDataPage) page.fail("expected a data page, found page type " + std::to_string(page.u8(page::kType)));
    slotCount_ = page.u16(datapage::kRowCount);
    if (datapage::kHeaderSize + 2u * slotCount_ > page.size())
        page.fail("slot count " + std::to_string(slotCount_) + " does not fit in the page");
}

// With offsets 4000 and 3900 on a 4096-byte page, slot 0 spans 4000..4096 and slot 1 spans
// 3900..4000. Flag bits are masked off both offsets first. Equal bounds pass, giving an empty row.
void DataPage::rowBounds(uint16_t slot, uint16_t& start, uint16_t& end) const {
    if (slot >= slotCount_)
        page_.fail("slot " + std::to_string(slot) + " does not exist (" + std::to_string(slotCount_) + " slots)");
    const uint32_t tableEnd = datapage::kHeaderSize + 2u * slotCount_;
    const uint32_t s = rawSlot(slot) & datapage::kSlotOffsetMask;
    const uint32_t e = slot == 0 ? page_.size() : (rawSlot(slot - 1) & datapage::kSlotOffsetMask);
    if (s < tableEnd || s > e || e > page_.size())
        page_.fail("slot " + std::to_string(slot) + " has bad bounds " + std::to_string(s) + ".." + std::to_string(e));
    start = static_cast<uint16_t>(s);
    end = static_cast<uint16_t>(e);
}

ByteView DataPage::row(uint16_t slot) const {
    uint16_t start, end;
    rowBounds(slot, start, end);
    return page_.slice(start, end - start);
}

ByteView rowAtPointer(const JetFile& file, uint32_t pointer, const char* purpose) {
    ByteView page = file.page(rowPointerPage(pointer));
    // Tested ahead of the constructor's own check so the error can name `purpose`.
    if (page.u8(page::kType) != kDataPage)
        page.fail(std::string(purpose) + " points to a page that is not a data page (type " + std::to_string(page.u8(page::kType)) + ")");
    DataPage dataPage(page);
    return dataPage.row(static_cast<uint16_t>(rowPointerSlot(pointer)));
}

}  // namespace orvanta::store
