/*
 * Owns at most one open folder and deletes plain files inside it. Ownership moves and is never
 * copied, so a single object closes the handle; an object moved from holds the empty value (null
 * on Windows, -1 elsewhere), on which isOpen and removeFile give false. The POSIX half reaches a
 * file relative to the descriptor, while the Windows half joins its name to the stored path, which
 * stays valid because the open handle blocks renaming.
 */
#include "shell/folder_handle.h"

#include <QFile>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvanta {

FolderHandle::~FolderHandle() { close(); }

#if defined(_WIN32)

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        // The folder held so far must be closed first, or its handle would leak when overwritten
        // below.
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

FolderHandle FolderHandle::open(const QString& path) {
    FolderHandle folder;
    // FILE_SHARE_DELETE left out: while this handle is open nobody can rename or remove the folder.
    const HANDLE handle = CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // CreateFileW signals failure with INVALID_HANDLE_VALUE, which is not null: stored as it is,
    // it would pass the test in isOpen.
    if (handle == INVALID_HANDLE_VALUE) return folder;
    folder.handle_ = handle;
    folder.path_ = path;
    return folder;
}

bool FolderHandle::isOpen() const { return handle_ != nullptr; }

bool FolderHandle::removeFile(const QString& name) const {
    if (!isOpen()) return false;
    const QString path = path_ + QLatin1Char('\\') + name;
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(path.utf16()));
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) return false;
    return DeleteFileW(reinterpret_cast<LPCWSTR>(path.utf16()));
}

void FolderHandle::close() {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

#else

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    if (this != &other) {
        close();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

bool FolderHandle::isOpen() const { return descriptor_ >= 0; }

bool FolderHandle::removeFile(const QString& name) const {
    if (!isOpen()) return false;
    const QByteArray file = QFile::encodeName(name);
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW examines the link itself, so a link to a regular file fails S_ISREG and
    // stays.
    if (::fstatat(descriptor_, file.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::unlinkat(descriptor_, file.constData(), 0) == 0;
}

void FolderHandle::close() {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = -1;
}

#endif

}  // namespace orvanta
