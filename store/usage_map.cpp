/*
 * Turns a usage map row into page numbers: readUsageMap picks the layout from the row's first byte
 * and hands each bitmap to collectBits, which appends the page of every set bit inside the file.
 */
#include "usage_map.h"

#include "data_page.h"
#include "jet_header.h"

namespace orvanta::store {
namespace {

constexpr uint32_t kPagesPerBitmapPage = (kPageSize - 4) * 8;

void collectBits(ByteView bitmap, uint64_t firstPage, uint32_t pageCount, std::vector<uint32_t>& pages) {
    for (size_t byte = 0; byte < bitmap.size(); ++byte) {
        uint8_t bits = bitmap.u8(byte);
        for (int bit = 0; bits != 0 && bit < 8; ++bit, bits >>= 1) {
            if (!(bits & 1)) continue;
            // Added in 64 bits: with a start page of 0xFFFFFFF0, bit 16 gives 0x100000000, which
            // fails the check below instead of wrapping round to page 0.
            uint64_t page = firstPage + byte * 8 + bit;
            if (page >= pageCount) return;
            pages.push_back(static_cast<uint32_t>(page));
        }
    }
}

}  // namespace

std::vector<uint32_t> readUsageMap(const JetFile& file, uint32_t rowPointer) {
    ByteView row = rowAtPointer(file, rowPointer, "a usage map pointer");
    std::vector<uint32_t> pages;
    switch (row.u8(0)) {
        case 0: {
            uint32_t start = row.u32(1);
            collectBits(row.from(5), start, file.pageCount(), pages);
            break;
        }
        case 1: {
            const size_t count = (row.size() - 1) / 4;
            for (size_t k = 0; k < count; ++k) {
                uint32_t mapPage = row.u32(1 + 4 * k);
                // An empty entry still uses up its place: entry 2 starts at page 65 472 whether or
                // not entries 0 and 1 are set.
                if (mapPage == 0) continue;
                ByteView bitmap = file.pageOfType(mapPage, kUsageBitmapPage, "a usage bitmap page");
                collectBits(bitmap.from(4), static_cast<uint64_t>(k) * kPagesPerBitmapPage, file.pageCount(), pages);
            }
            break;
        }
        default:
            row.fail("usage map of unknown type " + std::to_string(row.u8(0)));
    }
    return pages;
}

}  // namespace orvanta::store
