#pragma once

// Moving bytes that are mapped from a file (as resources are) without touching them page by page.

#include <cstddef>

namespace orvanta {

// Writes size bytes starting at data to the open file descriptor fd, from the file those bytes
// are mapped from, inside the kernel (copy_file_range), as cp does: the bytes never pass through
// this process. Returns false, having written nothing, where that cannot be done (not Linux, not
// a file mapping, a file replaced since it was mapped); the caller then writes them itself.
bool CopyMappedBytes(const void* data, size_t size, int fd);

// Maps in the pages of a mapped range with one call, which is much cheaper than a page fault
// per page while a write copies them. Best effort: where the system says no, pages fault as usual.
void PrefetchMapped(const void* data, size_t size);

}  // namespace orvanta
