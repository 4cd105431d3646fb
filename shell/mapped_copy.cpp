/*
 * Copies file-backed memory to a descriptor by having the kernel read the backing file, and loads
 * mapped pages ahead of a plain write. On Linux the copy looks its address range up in the
 * process's memory map, opens the path found there and goes on only if device and inode still
 * match. A copy that stops part way is cut back to where the descriptor stood. Elsewhere the copy
 * reports false and the prefetch does nothing.
 */
#include "shell/mapped_copy.h"

#if defined(__linux__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#endif

namespace orvanta {

#if defined(__linux__)
namespace {

struct Backing {
    char path[4096];
    uint64_t offset;
    unsigned major, minor;
    uint64_t inode;
};

// The file and offset behind an address range, from /proc/self/maps.
bool findBacking(uintptr_t begin, uintptr_t end, Backing& backing) {
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return false;
    char line[4096 + 256];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, maps)) {
        uintptr_t start = 0, stop = 0;
        char perms[8] = {};
        int pathAt = 0;
        if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %7s %" SCNx64 " %x:%x %" SCNu64 " %n", &start, &stop, perms,
                        &backing.offset, &backing.major, &backing.minor, &backing.inode, &pathAt) < 7)
            continue;
        // The whole range must lie inside one mapping; one that spans two adjacent mappings is not
        // found.
        if (begin < start || end > stop) continue;
        const char* path = line + pathAt;
        const size_t length = std::strcspn(path, "\n");
        // Anonymous memory has inode 0 and no file to copy from. The search ends here, since
        // mappings do not overlap.
        if (backing.inode == 0 || path[0] != '/' || length >= sizeof backing.path) break;
        std::memcpy(backing.path, path, length);
        backing.path[length] = '\0';
        // From an offset of the mapping to one of the data: a mapping at 0x10000 of file offset
        // 0x2000 gives 0x2300 for begin 0x10300.
        backing.offset += begin - start;
        found = true;
    }
    std::fclose(maps);
    return found;
}

}  // namespace

bool CopyMappedBytes(const void* data, size_t size, int fd) {
    const uintptr_t begin = reinterpret_cast<uintptr_t>(data);
    Backing backing;
    if (size == 0 || !findBacking(begin, begin + size, backing)) return false;
    const int in = ::open(backing.path, O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat st {};
    // Only the very file that is mapped: a path now naming another file is not used.
    bool ok = ::fstat(in, &st) == 0 && st.st_ino == backing.inode && major(st.st_dev) == backing.major &&
              minor(st.st_dev) == backing.minor;
    const off_t start = ::lseek(fd, 0, SEEK_CUR);
    off64_t from = static_cast<off64_t>(backing.offset);
    size_t left = size;
    while (ok && left > 0) {
        const ssize_t copied = ::copy_file_range(in, &from, fd, nullptr, left, 0);
        // Zero means the file ended before size bytes were copied; going on would loop forever.
        if (copied <= 0) ok = false;
        else left -= static_cast<size_t>(copied);
    }
    ::close(in);
    if (!ok && start >= 0) {
        // Leave the file as it was, for the caller's own write.
        if (::ftruncate(fd, start) != 0 || ::lseek(fd, start, SEEK_SET) != start) return false;
    }
    return ok;
}

void PrefetchMapped(const void* data, size_t size) {
#if defined(MADV_POPULATE_READ)
    const uintptr_t pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // madvise takes only a page-aligned start: with 4096-byte pages, 0x12345 becomes 0x12000.
    const uintptr_t start = reinterpret_cast<uintptr_t>(data) & ~(pageSize - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(data) + size;
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_READ);
#else
    (void)data;
    (void)size;
#endif
}
#else
bool CopyMappedBytes(const void*, size_t, int) { return false; }
void PrefetchMapped(const void*, size_t) {}
#endif

}  // namespace orvanta
