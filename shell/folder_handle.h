#pragma once

#include <QString>

namespace orvanta {

// An open handle on a folder, kept while the program runs so that its files are reached through
// the folder that was checked, never through whatever a path names later: a link put in the
// folder's place leads nowhere. POSIX: a descriptor, files reached relative to it. Windows: a
// handle that shares no right to delete, so the folder cannot be renamed, removed or replaced
// while it is open, and its path keeps naming it.
class FolderHandle {
public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

#if defined(_WIN32)
    // Opens the folder at path (no link followed); an unopened handle where it cannot be opened.
    static FolderHandle open(const QString& path);
#else
    // Takes over the descriptor of an open folder.
    explicit FolderHandle(int descriptor) : descriptor_(descriptor) {}
    int descriptor() const { return descriptor_; }
#endif

    bool isOpen() const;
    // Removes the file `name` from this folder where it is a regular file: a link, a folder or
    // anything else of that name is left as it is, and so is a missing one. Returns whether a
    // file was removed.
    bool removeFile(const QString& name) const;

private:
    void close();
#if defined(_WIN32)
    void* handle_ = nullptr;
    QString path_;
#else
    int descriptor_ = -1;
#endif
};

}  // namespace orvanta
