#pragma once

#include <QString>
#include <QStringList>

namespace orvanta {

// The folder base/levels..., made ours alone, as ssh treats its own folder: no level below base
// is a symbolic link or anything but a folder, missing levels are made with owner-only rights,
// and the last one belongs to this user and can be written by no one else (its rights are mended
// to owner-only when it does). Returns its path; throws ShellError naming the level at fault.
// POSIX systems only: on Windows the per-user folder is private by its inherited rights.
QString MakePrivateFolder(const QString& base, const QStringList& levels);

}  // namespace orvanta
