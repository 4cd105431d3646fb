#pragma once

#include <QMargins>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/folder_handle.h"
#include "store/connection.h"
#include "ui/list/data_source.h"
#include "store/query.h"
#include "ui/controls/skin_data.h"
#include "form/ui_unit1.h"

class QEvent;

// The main window: the laid-out controls (from unit1.ui) and every handler of the program.
// The store components live here for the whole run, as the window owns them.
class TForm1 : public QWidget, private Ui::TForm1 {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Entry text for the reader pane: heading line, then the body, light markup turned into
    // line breaks or removed.
    static QString FormatEntryText(const QString& title, const QString& body);
    // What a screen reader is told as the reader pane shows an entry: its title and the first
    // line of its body; `shown` is the pane's text.
    static QString EntryAnnouncement(const QString& title, const QString& shown);

    // The client area as designed, in units of 1/96 inch; fixed.
    static constexpr QSize kClientSize{775, 681};

    // The working copy's file name, inside the per-user folder of GetSpecialFolderPath.
    static const QString kWorkingCopyName;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sets the fixed size anew after a change of scale; whether the scale had changed.
    bool fitToScale();
    // Fits the window to the screen it is on as the window system now tells its frame and free
    // area (after a move to another screen, or a window manager that came late) and, where it
    // reaches outside the free area, centres it there.
    void fitToScreen();
    void centreOnScreen(QMargins frame);
    // Fits and places the window again when the desk changes under it: a screen's size or free
    // area, a screen unplugged or plugged in, another primary.
    void watchTheDesk();
    void deskChanged();

    // Lifecycle
    void FormCreate();
    void FormClose();
    void Button_CloseClick();
    QString GetSpecialFolderPath();
    QString WorkingCopyPath();

    // Entry list and title search
    void Button_RefreshClick();
    void Button_SearchClick();
    void searchkeywordClick();
    void searchkeywordDblClick();
    // Close, replace the text, bind the one parameter if given, open.
    void ReopenQuery(const std::u16string& statement, const std::optional<std::u16string>& parameter = std::nullopt);
    void ShowTitleColumnOnly();
    void SetStatusText(const QString& text);

    // Entry reader
    void DBGrid1CellClick(const QModelIndex& index);
    void Button1Click();
    void Button2Click();
    void Button_CopyClick();
    void ShowCurrentEntry();
    bool GridWindowProc(QObject* watched, QEvent* event);
    QList<QWidget*> gridParts() const;
    bool isGridPart(QObject* object) const;
    void SyncGridToQuery(int row);

    // Publisher links
    void ConnectPublisherLinks();
    void OpenSite(const QString& rootAddress, const QString& tag);
    void DescribeAboutPage();

    orvanta::store::Connection ADOConnection1;
    orvanta::store::Query ADOQuery1;
    DataSource* DataSource1 = nullptr;
    SkinData* SkinData1 = nullptr;
    // The list's event handling as it was before the wheel hook went in; empty until then.
    std::function<bool(QObject*, QEvent*)> FOldGridWindowProc;
    // The folder start-up checked and wrote the working copy into; close deletes the copy
    // through it, never through whatever the folder's path names by then.
    orvanta::FolderHandle workingFolder_;
    bool centred_ = false;
    std::unique_ptr<QObject> frameWatch_;
    // How long the window system is to be quiet before the window is fitted to where it is.
    static constexpr int kSettleMs = 150;
    QTimer fitTimer_;  // learns the frame a window manager that came late draws
    qreal fittedScale_ = 0;  // the scale the window last had its fixed size set at
    // The next fit keeps the window inside its screen's free area even where its scale stays: the
    // desk or the frame changed. A move by the user to another screen of the same scale does not.
    bool keepInside_ = false;
    bool keywordPressed_ = false;  // a left press in the keyword box awaits its release
};

// The one main window, assigned before its creation handler runs.
extern TForm1* Form1;
