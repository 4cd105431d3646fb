/*
 * Raises ByteView's StoreErrors: failRange words an out-of-bounds read, then fail throws it.
 */
#include "store/jet/byte_view.h"

namespace orvanta::store {

void ByteView::fail(const std::string& what) const {
    // Without this case, a view with no page would report "page 4294967295".
    if (page_ == kNoPage) throw StoreError(what);
    throw StoreError("page " + std::to_string(page_) + ": " + what);
}

void ByteView::failRange(size_t offset, size_t length) const {
    fail("read of " + std::to_string(length) + " bytes at offset " + std::to_string(offset) + " runs past the end (" +
         std::to_string(size_) + " bytes)");
}

}  // namespace orvanta::store
