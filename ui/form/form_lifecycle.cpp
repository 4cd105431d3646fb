// Start and close of the main window: the working copy of the entry database, the connection,
// the first fill of the list and the wheel hook.
#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <exception>

#include "shell/data_folder.h"
#include "shell/message_box.h"
#include "shell/res.h"
#include "store/entry_statements.h"
#include "ui/form/unit1.h"

const QString TForm1::kWorkingCopyName = QStringLiteral("_.dll");

// The working copy lives in the user's own data folder, never a shared one. The folder is kept
// open as it was checked, so the copy is deleted from that folder even if its path is made to
// name another one while the program runs.
QString TForm1::GetSpecialFolderPath() {
    orvanta::PrivateFolder folder = orvanta::OpenPrivateDataFolder();
    workingFolder_ = std::move(folder.handle);
    return folder.path;
}

QString TForm1::WorkingCopyPath() { return GetSpecialFolderPath() + QDir::separator() + kWorkingCopyName; }

void TForm1::FormCreate() {
    try {
        setWindowTitle(windowTitle() + " " + Edit_SoftVer->text());

        const QString path = WorkingCopyPath();
        // Only a regular file is ours to delete; a missing one, or one that cannot go, is left.
        workingFolder_.removeFile(kWorkingCopyName);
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
    workingFolder_.removeFile(kWorkingCopyName);  // as at start: a regular file only, result ignored
}

void TForm1::Button_CloseClick() { close(); }
