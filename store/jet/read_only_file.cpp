/*
 * Opens one regular file by path and reads bytes at given offsets, through the Win32 API or POSIX
 * calls as chosen at compile time. The constructor opens first and then checks the open handle
 * itself, recording size and identity once, so neither follows later changes to the file. Each
 * read carries its own offset, so readAt depends on no file position left by an earlier call.
 * Failures to open or read throw a StoreError, while reaching the end of the file only makes the
 * count short.
 */
#include "store/jet/read_only_file.h"

#include <cerrno>
#include <cstring>

#include "store/jet/store_error.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvanta::store {

#if defined(_WIN32)

namespace {

// Converts in two calls, the first only measuring. The explicit length keeps a terminator out of
// the count, since the wstring supplies its own. Empty input returns early because the API rejects
// a length of zero.
std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

// Must run before another API call replaces the thread's last error. Inserts are ignored because
// no arguments are passed for the placeholders some system messages contain. If formatting fails,
// the zeroed buffer yields an empty text.
std::string lastErrorText() {
    char text[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, text,
                   sizeof text, nullptr);
    std::string s(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.')) s.pop_back();
    return s;
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(const std::string& path) : path_(path) {
    HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) throw StoreError("cannot open database '" + path + "': " + lastErrorText());
    LARGE_INTEGER size{};
    BY_HANDLE_FILE_INFORMATION information{};
    // CreateFileW can also open devices and pipes, so the type is asked of the handle. A
    // constructor that throws never reaches the destructor, so the handle is closed here.
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size) || !GetFileInformationByHandle(h, &information)) {
        CloseHandle(h);
        throw StoreError("'" + path + "' is not a regular file");
    }
    handle_ = h;
    size_ = static_cast<uint64_t>(size.QuadPart);
    identity_ = {information.dwVolumeSerialNumber,
                 (uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

ReadOnlyFile::~ReadOnlyFile() { CloseHandle(static_cast<HANDLE>(handle_)); }

size_t ReadOnlyFile::readAt(uint64_t offset, uint8_t* out, size_t length) const {
    size_t done = 0;
    while (done < length) {
        OVERLAPPED at{};
        // The position is passed as two 32-bit halves: offset 0x100000010 becomes Offset 0x10 and
        // OffsetHigh 1.
        at.Offset = static_cast<DWORD>(offset + done);
        at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
        DWORD got = 0;
        if (!ReadFile(static_cast<HANDLE>(handle_), out + done, static_cast<DWORD>(length - done), &got, &at)) {
            // With an explicit position, a read starting at or past the end fails with this code
            // instead of succeeding with zero bytes. It ends the loop as a short read, not an
            // error.
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            throw StoreError("cannot read database '" + path_ + "': " + lastErrorText());
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

#else

ReadOnlyFile::ReadOnlyFile(const std::string& path) : path_(path) {
    // Non-blocking, so that opening a FIFO returns at once instead of waiting for a writer; the
    // kind of file is then checked on the descriptor itself, which no rename can swap.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) throw StoreError("cannot open database '" + path + "': " + std::strerror(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        throw StoreError("'" + path + "' is not a regular file");
    }
    size_ = static_cast<uint64_t>(st.st_size);
    identity_ = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

ReadOnlyFile::~ReadOnlyFile() { ::close(fd_); }

size_t ReadOnlyFile::readAt(uint64_t offset, uint8_t* out, size_t length) const {
    size_t done = 0;
    while (done < length) {
        // One call may return less than was asked, so the loop goes on from what has arrived: 1000
        // of 4096 bytes leaves 3096 to request at offset + 1000.
        const ssize_t got = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            // A signal interrupted the call before it read anything; done is unchanged, so the
            // same range is tried again.
            if (errno == EINTR) continue;
            throw StoreError("cannot read database '" + path_ + "': " + std::strerror(errno));
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

#endif

}  // namespace orvanta::store
