/*
 * Builds a path level by level under a base, creating what is missing and throwing at the first
 * level that is a link or not a folder. The base itself is not examined. Owner and rights are
 * checked once, on the last level, from the status the loop left in st.
 */
#include "shell/private_folder.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/res.h"

namespace orvanta {

namespace {

[[noreturn]] void refuse(const QByteArray& path, const std::string& why) {
    throw ShellError("the private folder " + path.toStdString() + " " + why);
}

}  // namespace

QString MakePrivateFolder(const QString& base, const QStringList& levels) {
    QByteArray path = QFile::encodeName(base);
    struct stat st {};
    for (const QString& level : levels) {
        if (level.isEmpty()) continue;
        path += '/' + QFile::encodeName(level);
        if (::lstat(path.constData(), &st) != 0) {
            if (errno != ENOENT) refuse(path, std::string("cannot be examined: ") + std::strerror(errno));
            // EEXIST is let through because another process may make the folder after the first
            // lstat; the second one examines whatever is there.
            if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
                refuse(path, std::string("cannot be created: ") + std::strerror(errno));
            if (::lstat(path.constData(), &st) != 0) refuse(path, std::string("cannot be examined: ") + std::strerror(errno));
        }
        if (S_ISLNK(st.st_mode)) refuse(path, "is a symbolic link");
        if (!S_ISDIR(st.st_mode)) refuse(path, "is not a folder");
    }
    if (st.st_uid != ::geteuid()) refuse(path, "belongs to another user");
    // Mode 0755 leaves 055 under the mask and is reset to 0700; 0700 leaves 0 and is not touched.
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        refuse(path, std::string("is open to other users and its rights cannot be mended: ") + std::strerror(errno));
    return QFile::decodeName(path);
}

}  // namespace orvanta
