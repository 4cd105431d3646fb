#pragma once

#include <QString>
#include <QStringList>

#include "shell/folder_handle.h"

namespace orvanta {

// A folder of the user's own, as the program checked it, with a handle on it that keeps reaching
// that folder whatever its path names later.
struct PrivateFolder {
    QString path;
    FolderHandle handle;
};

// The folder base/levels..., made ours alone, as ssh treats its own folder: every level below
// base is a folder, never a symbolic link, that belongs to this user and that no one else can
// write to or look into (rights open to others are mended to owner-only); missing levels are
// made with owner-only rights. Each level is opened inside the one before it, so what is checked
// is what is opened. Throws ShellError naming the level at fault.
// POSIX systems only: on Windows the per-user folder is private by its inherited rights.
#if !defined(_WIN32)
PrivateFolder MakePrivateFolder(const QString& base, const QStringList& levels);
#endif

}  // namespace orvanta
