#pragma once

#include <cstdint>

#include "store/jet/layout.h"

namespace orvanta::store {

// One page read from a database file into memory, shared by the cache that read it and by every
// view of its bytes. A view keeps it alive: the cache reuses only pages no view holds, and a page
// still viewed when its cache goes away is freed by the last view.
struct CachedPage {
    static constexpr uint32_t kSize = kPageSize;
    static constexpr uint32_t kNone = 0xFFFFFFFFu;  // no page number a Jet 4 file can have

    uint32_t holds = 0;       // views of this page's bytes
    bool orphaned = false;    // its cache is gone; the last view frees it
    bool referenced = false;  // used since the cache's clock hand last passed
    uint32_t number = kNone;
    alignas(16) uint8_t bytes[kSize];

    void retain() { ++holds; }
    void release() {
        if (--holds == 0 && orphaned) delete this;
    }
};

}  // namespace orvanta::store
