#include "shell/private_folder.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/res.h"

namespace orvanta {

namespace {

[[noreturn]] void refuse(const QByteArray& path, const std::string& why) {
    throw ShellError("the private folder " + path.toStdString() + " " + why);
}

std::string systemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Opens level inside the open folder `parent`, making it where it is missing; never follows a
// link. path names it in messages.
int openLevel(int parent, const QByteArray& level, const QByteArray& path) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int descriptor = ::openat(parent, level.constData(), kFlags);
    if (descriptor < 0 && errno == ENOENT) {
        if (::mkdirat(parent, level.constData(), 0700) != 0 && errno != EEXIST) refuse(path, systemError("cannot be created"));
        descriptor = ::openat(parent, level.constData(), kFlags);
    }
    if (descriptor >= 0) return descriptor;
    const int openError = errno;
    struct stat st {};
    if (::fstatat(parent, level.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) refuse(path, "is a symbolic link");
        if (!S_ISDIR(st.st_mode)) refuse(path, "is not a folder");
    }
    errno = openError;
    refuse(path, systemError("cannot be opened"));
}

// The level open as descriptor is this user's and closed to everyone else, or is made so.
void requireOwnedAndClosed(int descriptor, const QByteArray& path) {
    struct stat st {};
    if (::fstat(descriptor, &st) != 0) refuse(path, systemError("cannot be examined"));
    if (st.st_uid != ::geteuid()) refuse(path, "belongs to another user");
    if ((st.st_mode & 077) != 0 && ::fchmod(descriptor, 0700) != 0)
        refuse(path, systemError("is open to other users and its rights cannot be mended"));
}

}  // namespace

PrivateFolder MakePrivateFolder(const QString& base, const QStringList& levels) {
    QByteArray path = QFile::encodeName(base);
    // The base (the user's data folder) may itself be a link, as home folders often are.
    FolderHandle folder(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) refuse(path, systemError("cannot be opened"));
    for (const QString& level : levels) {
        if (level.isEmpty()) continue;
        const QByteArray name = QFile::encodeName(level);
        path += '/' + name;
        FolderHandle next(openLevel(folder.descriptor(), name, path));
        requireOwnedAndClosed(next.descriptor(), path);
        folder = std::move(next);
    }
    return {QFile::decodeName(path), std::move(folder)};
}

}  // namespace orvanta
