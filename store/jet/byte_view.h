#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "store/jet/cached_page.h"
#include "store/jet/store_error.h"

namespace orvanta::store {

// A bounds-checked window on bytes taken from the file. Every read goes through here, so an
// offset or length read from a damaged file can only raise StoreError, never read past the end.
// A view of a cached page keeps that page in memory for as long as the view lives.
class ByteView {
public:
    static constexpr uint32_t kNoPage = 0xFFFFFFFFu;

    ByteView() = default;
    ByteView(const uint8_t* data, size_t size, uint32_t page = kNoPage, CachedPage* hold = nullptr)
        : data_(data), size_(size), page_(page), hold_(hold) {
        if (hold_) hold_->retain();
    }
    ByteView(const ByteView& other) : ByteView(other.data_, other.size_, other.page_, other.hold_) {}
    ByteView(ByteView&& other) noexcept : data_(other.data_), size_(other.size_), page_(other.page_), hold_(other.hold_) {
        other.hold_ = nullptr;
    }
    ByteView& operator=(const ByteView& other) {
        if (other.hold_) other.hold_->retain();
        if (hold_) hold_->release();
        data_ = other.data_;
        size_ = other.size_;
        page_ = other.page_;
        hold_ = other.hold_;
        return *this;
    }
    ~ByteView() {
        if (hold_) hold_->release();
    }

    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint32_t page() const { return page_; }

    uint8_t u8(size_t offset) const {
        check(offset, 1);
        return data_[offset];
    }
    uint16_t u16(size_t offset) const {
        check(offset, 2);
        return static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8));
    }
    uint32_t u32(size_t offset) const {
        check(offset, 4);
        return static_cast<uint32_t>(data_[offset]) | (static_cast<uint32_t>(data_[offset + 1]) << 8) |
               (static_cast<uint32_t>(data_[offset + 2]) << 16) |
               (static_cast<uint32_t>(data_[offset + 3]) << 24);
    }
    int32_t i32(size_t offset) const { return static_cast<int32_t>(u32(offset)); }
    int16_t i16(size_t offset) const { return static_cast<int16_t>(u16(offset)); }
    uint64_t u64(size_t offset) const {
        check(offset, 8);
        return u32(offset) | (static_cast<uint64_t>(u32(offset + 4)) << 32);
    }
    double f64(size_t offset) const {
        uint64_t bits = u64(offset);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    float f32(size_t offset) const {
        uint32_t bits = u32(offset);
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }

    ByteView slice(size_t offset, size_t length) const {
        check(offset, length);
        return ByteView(data_ + offset, length, page_, hold_);
    }
    ByteView from(size_t offset) const {
        check(offset, 0);
        return ByteView(data_ + offset, size_ - offset, page_, hold_);
    }

    [[noreturn]] void fail(const std::string& what) const;

private:
    // Inlined into every read; the message is built out of line, only when a read is bad.
    void check(size_t offset, size_t length) const {
        if (offset > size_ || length > size_ - offset) [[unlikely]]
            failRange(offset, length);
    }
    [[noreturn, gnu::cold]] void failRange(size_t offset, size_t length) const;

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    uint32_t page_ = kNoPage;
    CachedPage* hold_ = nullptr;
};

}  // namespace orvanta::store
