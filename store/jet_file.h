#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "byte_view.h"

namespace orvanta::store {

// The bytes of one Jet 4 database, checked at the door: a Jet 4 header, whole 4096-byte pages,
// pages stored in clear. Pages are handed out in place, without copies.
class JetFile {
public:
    static std::shared_ptr<const JetFile> open(const std::string& path);
    static std::shared_ptr<const JetFile> fromBytes(std::vector<uint8_t> bytes);

    ~JetFile();
    JetFile(const JetFile&) = delete;
    JetFile& operator=(const JetFile&) = delete;

    uint32_t pageCount() const { return pageCount_; }
    // For a reader about to go through the whole file: maps every page in with one call rather
    // than one page fault each. Best effort; a no-op where the system has no such call.
    void prefetchAll() const;
    ByteView page(uint32_t number) const;
    // A page that must be of the given type; anything else is damage worth naming.
    ByteView pageOfType(uint32_t number, uint8_t type, const char* purpose) const;

private:
    JetFile() = default;
    void validate(const std::string& origin);

    std::vector<uint8_t> owned_;
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    void* mapping_ = nullptr;  // set when the bytes are a memory-mapped file
    uint32_t pageCount_ = 0;
};

}  // namespace orvanta::store
