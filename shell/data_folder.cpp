#include "shell/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#if defined(Q_OS_WIN)
#include <windows.h>

#include <shlobj.h>
#else
#endif

#include "shell/private_folder.h"

#include "shell/res.h"

namespace orvanta {

// The program's folder is the user's own, not a shared one where another
// user could read, swap or redirect it: on Windows the local application data folder (private to
// the user by its default rights) + "\\Orvanta", elsewhere the XDG data folder of the
// application, made and checked as private.
QString PrivateDataFolder() { return OpenPrivateDataFolder().path; }

PrivateFolder OpenPrivateDataFolder() {
#if defined(Q_OS_WIN)
    wchar_t path[MAX_PATH] = {};
    PIDLIST_ABSOLUTE list = nullptr;
    const bool found = SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_LOCAL_APPDATA, &list)) && SHGetPathFromIDListW(list, path);
    CoTaskMemFree(list);
    if (!found) throw ShellError("the local application data folder cannot be found");
    const QString folder = QString::fromWCharArray(path) + QStringLiteral("\\Orvanta");
    QDir().mkpath(folder);
    // A junction or symbolic link there (a reparse point) could lead the copy into a folder
    // another user can reach: it is refused, as anything but a real folder is.
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(folder.utf16()));
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw ShellError("the private folder " + folder.toStdString() + " cannot be made");
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        throw ShellError("the private folder " + folder.toStdString() + " is a link (reparse point)");
    FolderHandle handle = FolderHandle::open(folder);
    if (!handle.isOpen()) throw ShellError("the private folder " + folder.toStdString() + " cannot be opened");
    return {folder, std::move(handle)};
#else
    // A relative XDG_DATA_HOME is to be ignored (XDG base directories): it would put the copy
    // wherever the program was started from. So is one whose bytes Qt's file names, which are
    // Unicode, cannot carry: the copy would land in a folder of another name. The default folder
    // is used instead.
    const QByteArray given = qgetenv("XDG_DATA_HOME");
    QString dataHome = QFile::decodeName(given);
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome) || QFile::encodeName(dataHome) != given)
        dataHome = QDir::homePath() + "/.local/share";
    QDir().mkpath(dataHome);
    return MakePrivateFolder(dataHome, {QCoreApplication::organizationName(), QCoreApplication::applicationName()});
#endif
}

}  // namespace orvanta
