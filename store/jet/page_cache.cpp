#include "store/jet/page_cache.h"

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
    CachedPage*& recent = recent_[number % recent_.size()];
    if (recent && recent->number == number) {
        recent->referenced = true;
        return recent;
    }
    auto found = index_.find(number);
    if (found != index_.end()) {
        found->second->referenced = true;
        return recent = found->second;
    }
    CachedPage* page = victim();
    page->number = CachedPage::kNone;  // until its bytes are in: a failed read leaves it unnamed
    read_(number, page->bytes);
    ++reads_;
    page->number = number;
    page->referenced = true;
    index_.emplace(number, page);
    return recent = page;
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
