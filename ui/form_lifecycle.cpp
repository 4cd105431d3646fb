// Start and close of the main window: the working copy of the entry database, the connection,
// the first fill of the list and the wheel hook.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <exception>

#if defined(Q_OS_WIN)
#include <windows.h>

#include <shlobj.h>
#endif

#include "shell/message_box.h"
#if !defined(Q_OS_WIN)
#include "shell/private_folder.h"
#endif
#include "shell/res.h"
#include "ui/unit1.h"

const QString TForm1::kWorkingCopyName = QStringLiteral("_.dll");

namespace {

// Deletes the working copy; only a regular file is ours to delete. The result is not checked:
// a file that is missing or cannot go is left as it is.
void deleteWorkingCopy(const QString& path) {
    const QFileInfo info(path);
    if (info.isFile() && !info.isSymLink()) QFile::remove(path);
}

}  // namespace

// The working copy lives in the user's own data folder, not in a shared folder where another
// user could read, swap or redirect it: on Windows the local application data folder (private to
// the user by its default rights) + "\\Orvanta", elsewhere the XDG data folder of the
// application, made and checked as private.
QString TForm1::GetSpecialFolderPath() {
#if defined(Q_OS_WIN)
    wchar_t path[MAX_PATH] = {};
    PIDLIST_ABSOLUTE list = nullptr;
    const bool found = SUCCEEDED(SHGetSpecialFolderLocation(nullptr, CSIDL_LOCAL_APPDATA, &list)) && SHGetPathFromIDListW(list, path);
    CoTaskMemFree(list);
    if (!found) throw orvanta::ShellError("the local application data folder cannot be found");
    const QString folder = QString::fromWCharArray(path) + QStringLiteral("\\Orvanta");
    QDir().mkpath(folder);
    // A junction or symbolic link there (a reparse point) could lead the copy into a folder
    // another user can reach: it is refused, as anything but a real folder is.
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(folder.utf16()));
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw orvanta::ShellError("the private folder " + folder.toStdString() + " cannot be made");
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        throw orvanta::ShellError("the private folder " + folder.toStdString() + " is a link (reparse point)");
    return folder;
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
    return orvanta::MakePrivateFolder(dataHome, {QCoreApplication::organizationName(), QCoreApplication::applicationName()});
#endif
}

QString TForm1::WorkingCopyPath() { return GetSpecialFolderPath() + QDir::separator() + kWorkingCopyName; }

void TForm1::FormCreate() {
    try {
        setWindowTitle(windowTitle() + " " + Edit_SoftVer->text());

        const QString path = WorkingCopyPath();
        workingCopyPath_ = path;  // close deletes this file without working the folder out again
        deleteWorkingCopy(path);
        orvanta::ExtractResourceToFile(QStringLiteral("_"), QStringLiteral("mdb"), path);

        // Quoted by the store's own rule, so no folder name can cut the path short or add keys.
        ADOConnection1.SetConnectionString(
            orvanta::store::jetConnectionString(path.toStdString()));

        ReopenQuery(u"Select * from data");

        SetStatusText("共" + QString::number(ADOQuery1.RecordCount()) + "条信息");

        Button_Refresh->click();

        // What the title search needs whatever the keyword is made while the user reads the list.
        ADOConnection1.PrepareSearch(u"data", u"标题");

        // The wheel hook: the list's own handling is kept to pass other events on to.
        FOldGridWindowProc = [this](QObject* watched, QEvent* event) { return QWidget::eventFilter(watched, event); };
        for (QWidget* part : gridParts()) part->installEventFilter(this);
    } catch (const std::exception& e) {
        // The user sees the one fixed message; whoever looks at the output sees the cause.
        std::fprintf(stderr, "orvanta: start-up failed: %s\n", e.what());
        orvanta::ShowMessage(QStringLiteral("程序发生未知错误,请联系客服！"));
    } catch (...) {
        std::fprintf(stderr, "orvanta: start-up failed\n");
        orvanta::ShowMessage(QStringLiteral("程序发生未知错误,请联系客服！"));
    }
}

void TForm1::FormClose() {
    ADOConnection1.Close();  // closes the query and lets go of the file
    if (!workingCopyPath_.isEmpty()) deleteWorkingCopy(workingCopyPath_);
}

void TForm1::Button_CloseClick() { close(); }
