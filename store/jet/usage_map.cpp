#include "store/jet/usage_map.h"

#include <algorithm>
#include <string>

#include "store/jet/data_page.h"
#include "store/jet/jet_header.h"

namespace orvanta::store {
namespace {


// A page the map claims but the file does not have is damage (a cut file, a bad start page),
// not something to skip: skipping it would report part of a table as the whole.
void collectBits(ByteView bitmap, uint64_t firstPage, uint32_t pageCount, std::vector<uint32_t>& pages) {
    for (size_t byte = 0; byte < bitmap.size(); ++byte) {
        uint8_t bits = bitmap.u8(byte);
        for (int bit = 0; bits != 0 && bit < 8; ++bit, bits >>= 1) {
            if (!(bits & 1)) continue;
            const uint64_t page = firstPage + byte * 8 + bit;
            if (page >= pageCount)
                bitmap.fail("usage map lists page " + std::to_string(page) + ", past the end of the file (" +
                            std::to_string(pageCount) + " pages)");
            pages.push_back(static_cast<uint32_t>(page));
        }
    }
}

}  // namespace

std::vector<uint32_t> readUsageMap(const JetFile& file, uint32_t rowPointer) {
    ByteView row = rowAtPointer(file, rowPointer, "a usage map pointer");
    std::vector<uint32_t> pages;
    switch (row.u8(usagemap::kType)) {
        case usagemap::kInline: {
            const uint32_t start = row.u32(usagemap::kInlineStartPage);
            collectBits(row.from(usagemap::kInlineBitmap), start, file.pageCount(), pages);
            break;
        }
        case usagemap::kReference: {
            const size_t count = (row.size() - usagemap::kReferencePages) / 4;
            std::vector<uint32_t> seen;
            for (size_t k = 0; k < count; ++k) {
                uint32_t mapPage = row.u32(usagemap::kReferencePages + 4 * k);
                if (mapPage == 0) continue;
                // Each bitmap page covers its own range of pages; one named twice is damage.
                if (std::find(seen.begin(), seen.end(), mapPage) != seen.end())
                    row.fail("usage map names bitmap page " + std::to_string(mapPage) + " twice");
                seen.push_back(mapPage);
                ByteView bitmap = file.pageOfType(mapPage, kUsageBitmapPage, "a usage bitmap page");
                collectBits(bitmap.from(usagemap::kBitmapPageHeader), static_cast<uint64_t>(k) * usagemap::kPagesPerBitmapPage,
                            file.pageCount(), pages);
            }
            break;
        }
        default:
            row.fail("usage map of unknown type " + std::to_string(row.u8(usagemap::kType)));
    }
    return pages;
}

}  // namespace orvanta::store
