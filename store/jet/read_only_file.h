#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvanta::store {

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
    // Reads up to length bytes at offset; returns how many were there. Throws on an I/O error.
    size_t readAt(uint64_t offset, uint8_t* out, size_t length) const;

private:
    std::string path_;
    uint64_t size_ = 0;
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

}  // namespace orvanta::store
