#include "page_cache.h"

namespace orvanta::store {

PageCache::PageCache(size_t capacity, Reader read) : capacity_(capacity), read_(std::move(read)) {
    pages_.reserve(capacity_);
    index_.reserve(capacity_);
}

PageCache::~PageCache() {
    for (CachedPage* page : pages_) {
        if (page->holds == 0) delete page;
        else page->orphaned = true;
    }
}

CachedPage* PageCache::get(uint32_t number) {
    if (last_ && last_->number == number) return last_;
    auto found = index_.find(number);
    if (found != index_.end()) {
        found->second->referenced = true;
        return last_ = found->second;
    }
    CachedPage* page = victim();
    last_ = nullptr;
    read_(number, page->bytes);  // on failure the page stays out of the index, free for reuse
    ++reads_;
    page->number = number;
    page->referenced = true;
    index_.emplace(number, page);
    return last_ = page;
}

// A page no view holds, preferring those not used since the hand last passed; a new page
// while the set is below capacity or every page is held.
CachedPage* PageCache::victim() {
    if (pages_.size() < capacity_) return pages_.emplace_back(new CachedPage);
    for (size_t step = 0; step < 2 * pages_.size(); ++step) {
        CachedPage* page = pages_[hand_];
        hand_ = (hand_ + 1) % pages_.size();
        if (page->holds != 0) continue;
        if (page->referenced) {
            page->referenced = false;
            continue;
        }
        auto indexed = index_.find(page->number);
        if (indexed != index_.end() && indexed->second == page) index_.erase(indexed);
        return page;
    }
    return pages_.emplace_back(new CachedPage);
}

}  // namespace orvanta::store
