#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvanta::store {

// Which file an open handle reads, whatever name it is reached by now: its volume and its number
// there. Two handles with the same identity read the same file.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// A regular file opened for reading at given offsets. Anything but a regular file (a FIFO, a
// device, a folder) is refused before it can block or be read. The file may shrink while open:
// a read then comes back short, which the caller treats as damage; nothing is mapped, so there
// is no signal to die of.
class ReadOnlyFile {
public:
    // Throws StoreError naming the path.
    explicit ReadOnlyFile(const std::string& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    uint64_t size() const { return size_; }
    FileIdentity identity() const { return identity_; }
    // Reads up to length bytes at offset; returns how many were there. Throws on an I/O error.
    size_t readAt(uint64_t offset, uint8_t* out, size_t length) const;

private:
    std::string path_;
    uint64_t size_ = 0;
    FileIdentity identity_;
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace orvanta::store
