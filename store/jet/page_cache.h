#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "store/jet/cached_page.h"

namespace orvanta::store {

// A bounded set of pages read from a file, reused in clock order. However large the file,
// reading it whole costs this much memory, not the file's size. Pages that views still hold
// are never reused; should every page be held, the set grows rather than fail.
class PageCache {
public:
    // Fills out with the page's bytes or throws.
    using Reader = std::function<void(uint32_t number, uint8_t* out)>;

    PageCache(size_t capacity, Reader read);
    ~PageCache();
    PageCache(const PageCache&) = delete;
    PageCache& operator=(const PageCache&) = delete;

    CachedPage* get(uint32_t number);
    // Pages read from the file so far: what reading has cost.
    uint64_t reads() const { return reads_; }

private:
    CachedPage* victim();

    size_t capacity_;
    Reader read_;
    std::vector<CachedPage*> pages_;
    std::unordered_map<uint32_t, CachedPage*> index_;
    // The pages asked for most recently, by page number modulo the size: a row and its long
    // value usually hit here without a hash lookup.
    std::array<CachedPage*, 256> recent_{};
    size_t hand_ = 0;
    uint64_t reads_ = 0;
};

}  // namespace orvanta::store
