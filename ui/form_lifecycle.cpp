// Start and close of the main window: the working copy of the entry database, the connection,
// the first fill of the list and the wheel hook.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <exception>

#include "shell/data_folder.h"
#include "shell/message_box.h"
#include "shell/res.h"
#include "store/entry_statements.h"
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

// The working copy lives in the user's own data folder, never a shared one.
QString TForm1::GetSpecialFolderPath() { return orvanta::PrivateDataFolder(); }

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

        ReopenQuery(orvanta::store::kAllEntries);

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
