#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "store/jet/byte_view.h"

namespace orvanta::store {

// The writing twin of ByteView: a window on bytes being built, every write checked against the
// span it was given. A write that would overrun raises StoreError naming the page, so a wrong
// size or offset in the writer is an error, never a write into a neighbouring row or page.
class ByteWriter {
public:
    ByteWriter(uint8_t* data, size_t size, uint32_t page = ByteView::kNoPage) : data_(data), size_(size), page_(page) {}
    explicit ByteWriter(std::vector<uint8_t>& bytes, uint32_t page = ByteView::kNoPage)
        : ByteWriter(bytes.data(), bytes.size(), page) {}

    uint8_t* data() const { return data_; }
    size_t size() const { return size_; }
    uint32_t page() const { return page_; }

    void u8(size_t offset, uint8_t value) const {
        check(offset, 1);
        data_[offset] = value;
    }
    void u16(size_t offset, uint16_t value) const {
        check(offset, 2);
        data_[offset] = static_cast<uint8_t>(value);
        data_[offset + 1] = static_cast<uint8_t>(value >> 8);
    }
    void u32(size_t offset, uint32_t value) const {
        check(offset, 4);
        for (int i = 0; i < 4; ++i) data_[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    void bytes(size_t offset, const void* source, size_t length) const {
        check(offset, length);
        if (length) std::memcpy(data_ + offset, source, length);
    }
    void bytes(size_t offset, const std::vector<uint8_t>& source) const { bytes(offset, source.data(), source.size()); }
    // Sets bit `bit` of the bitmap that starts at offset.
    void setBit(size_t offset, size_t bit) const {
        check(offset + bit / 8, 1);
        data_[offset + bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
    }

    ByteWriter slice(size_t offset, size_t length) const {
        check(offset, length);
        return ByteWriter(data_ + offset, length, page_);
    }
    ByteView view() const { return ByteView(data_, size_, page_); }

    [[noreturn]] void fail(const std::string& what) const { view().fail(what); }

private:
    void check(size_t offset, size_t length) const {
        if (offset > size_ || length > size_ - offset) [[unlikely]]
            failRange(offset, length);
    }
    [[noreturn]] void failRange(size_t offset, size_t length) const {
        fail("writer error: write of " + std::to_string(length) + " bytes at offset " + std::to_string(offset) +
             " runs past the end (" + std::to_string(size_) + " bytes)");
    }

    uint8_t* data_;
    size_t size_;
    uint32_t page_;
};

// Little-endian values appended to a growing buffer, for structures whose size is known only
// once they are built (a table definition, a usage map row).
inline void append16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}
inline void append32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
inline void appendBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

}  // namespace orvanta::store
