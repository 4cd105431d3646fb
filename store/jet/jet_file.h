#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/jet/byte_view.h"
#include "store/jet/read_only_file.h"

namespace orvanta::store {

class PageCache;

// The bytes of one Jet 4 database, checked at the door: a Jet 4 header, whole 4096-byte pages,
// pages stored in clear. A file on disk is read a page at a time into a bounded cache, so
// reading costs memory for the pages in use, not for the file's size, and a file that shrinks
// while open makes a read fail with StoreError instead of killing the process. Bytes in memory
// are handed out in place. Not for use from several threads at once.
class JetFile {
public:
    static std::shared_ptr<const JetFile> open(const std::string& path);
    static std::shared_ptr<const JetFile> fromBytes(std::vector<uint8_t> bytes);

    ~JetFile();
    JetFile(const JetFile&) = delete;
    JetFile& operator=(const JetFile&) = delete;

    uint32_t pageCount() const { return pageCount_; }
    ByteView page(uint32_t number) const;
    // A page that must be of the given type; anything else is damage worth naming.
    ByteView pageOfType(uint32_t number, uint8_t type, const char* purpose) const;

    // Pages read from disk so far (0 for bytes in memory): the work reading has cost.
    uint64_t pagesRead() const;
    // The file on disk this reads (none for bytes in memory).
    std::optional<FileIdentity> identity() const;

private:
    JetFile() = default;
    void validate(const std::string& origin, uint64_t size, ByteView header);
    void readPage(uint32_t number, uint8_t* out) const;

    std::vector<uint8_t> owned_;
    std::unique_ptr<ReadOnlyFile> disk_;
    std::unique_ptr<PageCache> cache_;
    std::string origin_;
    uint32_t pageCount_ = 0;
};

}  // namespace orvanta::store
