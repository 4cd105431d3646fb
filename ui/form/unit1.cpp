#include "ui/form/unit1.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <utility>

#include "shell/orvanta_application.h"
#include "shell/screen_fit.h"
#include "ui/controls/button_keys.h"
#include "ui/controls/even_line_layout.h"
#include "ui/list/row_indicator_header.h"
#include "ui/list/ruled_header.h"
#include "ui/controls/scaled_picture.h"
#include "ui/controls/viewport_accessible.h"

TForm1* Form1 = nullptr;

namespace {

// The .ui keeps character heights in pixels as "fontPixelSize"; the designer's own font
// entry only knows points.
void applyPixelFonts(QWidget* root) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        const QVariant px = w->property("fontPixelSize");
        if (px.isValid()) {
            QFont f = w->font();
            f.setPixelSize(px.toInt());
            w->setFont(f);
        }
    }
}

// The window is a frame named with its caption, so a screen reader finds its title and status
// bar and hears it become active.
QAccessibleInterface* windowAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String("TForm1") || !object || !object->isWidgetType()) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    Form1 = this;
    QAccessible::installFactory(windowAccessible);  // Qt keeps one entry per factory
    QAccessible::installFactory(ViewportAccessible);
    orvanta::InstallFontFallbacks();
    setupUi(this);
    applyPixelFonts(this);
    // The focus starts where the tab order does, on the pages' tabs; the links that follow the
    // designed controls in it are created first and would take it.
    PageControl1->setFocus();
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(kClientSize);
    // Made on the screen it opens on: Qt takes the screen its place lies on.
    if (QScreen* opensOn = orvanta::ScreenForTheWindow()) {
        setScreen(opensOn);
        move(opensOn->availableGeometry().topLeft());
    }
    new ScaledPicture(Image1, QStringLiteral(":/images/banner.jpg"));  // sharp at every scale
    // The reader's lines one pitch apart, also where a character is drawn with a fallback face.
    KeepLinesEven(Memo_Info);

    // The list: a row indicator and column titles, rows of one height, read-only.
    DataSource1 = new DataSource(ADOQuery1, this);
    ADOQuery1.SetConnection(&ADOConnection1);
    // Headers that rule their sections off on whole pixels; the column titles stay clickable, as
    // the view's own are.
    auto* columnTitles = new RuledHeader(Qt::Horizontal, DBGrid1);
    columnTitles->setSectionsClickable(true);
    DBGrid1->setHorizontalHeader(columnTitles);
    DBGrid1->setVerticalHeader(new RowIndicatorHeader(DBGrid1));
    DBGrid1->setModel(DataSource1);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid1->verticalHeader()->setMinimumSectionSize(18);  // Windows styles would raise it to the font height
    DBGrid1->verticalHeader()->setDefaultSectionSize(18);
    DBGrid1->verticalHeader()->setFixedWidth(12);
    DBGrid1->horizontalHeader()->setDefaultSectionSize(64);
    // Column titles as the grid draws them: left-aligned, never bold for the current row's cells.
    DBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    QFont titleFont = DBGrid1->font();
    titleFont.setPixelSize(DBGrid1->property("titleFontPixelSize").toInt());
    DBGrid1->horizontalHeader()->setFont(titleFont);
    connect(DataSource1, &DataSource::currentRowChanged, this, &TForm1::SyncGridToQuery);
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid() && ADOQuery1.Active()) ADOQuery1.MoveTo(current.row());
            });
    connect(DBGrid1, &QTableView::clicked, this, &TForm1::DBGrid1CellClick);
    // The keyboard's click on a row, and a screen reader's "activate" on it, do the same.
    connect(DBGrid1, &EntryGrid::rowActivatedByKey, this, &TForm1::DBGrid1CellClick);

    connect(Button_Close, &QPushButton::clicked, this, &TForm1::Button_CloseClick);
    connect(Button_Refresh, &QPushButton::clicked, this, &TForm1::Button_RefreshClick);
    connect(Button_Search, &QPushButton::clicked, this, &TForm1::Button_SearchClick);
    connect(Button_Copy, &QPushButton::clicked, this, &TForm1::Button_CopyClick);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) PressOnEnter(button);
    searchkeyword->installEventFilter(this);  // single and double clicks clear it
    fitTimer_.setSingleShot(true);
    fitTimer_.setInterval(kSettleMs);
    connect(&fitTimer_, &QTimer::timeout, this, &TForm1::fitToScreen);

    ConnectPublisherLinks();
    DescribeAboutPage();
    connect(Edit_SoftVer, &QLineEdit::textChanged, this, &TForm1::DescribeAboutPage);

    // An error the program cannot go on from still ends with what closing does.
    orvanta::SetShutdownAction([this] { FormClose(); });

    SkinData1 = new SkinData(this);
    SkinData1->Apply(this);

    FormCreate();
}

TForm1::~TForm1() {
    // The list must let go of the model before the query it reads goes with this object's
    // members; the base class destructor still repaints and hides the list.
    DBGrid1->setModel(nullptr);
    delete DataSource1;
    DataSource1 = nullptr;
    for (QWidget* part : gridParts()) part->removeEventFilter(this);
    searchkeyword->removeEventFilter(this);
    orvanta::SetShutdownAction({});
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::showEvent(QShowEvent* event) {
    // Centred on the free area of the screen it opens on when first shown; the designed position
    // is not used. Where the window system has not told the frame yet, the frame it is expected to
    // draw is counted, so the title bar does not end up under a panel or off the screen. A window
    // manager that has come since the program started is asked now, and the fit made for it.
    if (!centred_) {
        centred_ = true;
        fittedScale_ = devicePixelRatioF();
        // In the units of the scale the window has at the time: asked again after a fit.
        const auto frame = [this] {
            const QMargins told = windowHandle() ? windowHandle()->frameMargins() : QMargins();
            return told.isNull() ? orvanta::ExpectedFrame(screen()) : told;
        };
        if (orvanta::RefitScreen(screen(), kClientSize, frame())) fitToScale();
        centreOnScreen(frame());
        frameWatch_ = orvanta::WatchFrame(windowHandle(), [this] { deskChanged(); });
        watchTheDesk();
    }
    QWidget::showEvent(event);
}

void TForm1::centreOnScreen(QMargins frame) {
    if (!screen()) return;
    const QPoint framePosition = orvanta::CentredFramePosition(size(), frame, orvanta::FreeAreaOf(screen()));
    setGeometry(QRect(framePosition + QPoint(frame.left(), frame.top()), size()));  // the client area's place
}

bool TForm1::event(QEvent* event) {
    // Moved to a screen of another scale, Qt keeps the window's pixels on some window systems (X11
    // with a scale for each screen): the window would be drawn at the new scale but cut off at its
    // right and lower parts. Its fixed size is set anew there once the move is done, and the window
    // kept inside that screen's free area. While a window manager takes the window into its frame,
    // Qt may place it for a moment on another screen (at the frame's corner): only the screen it
    // is still on once the window system has been quiet a moment counts.
    bool scaleEvent = event->type() == QEvent::ScreenChangeInternal;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    scaleEvent = scaleEvent || event->type() == QEvent::DevicePixelRatioChange;
#endif
    if (scaleEvent && centred_) fitTimer_.start();
    return QWidget::event(event);
}

void TForm1::watchTheDesk() {
    const auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &TForm1::deskChanged);
        connect(screen, &QScreen::availableGeometryChanged, this, &TForm1::deskChanged);
    };
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        deskChanged();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &TForm1::deskChanged);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &TForm1::deskChanged);
}

// Waits for the desktop to be quiet as the fit after a move does: a panel re-places itself a
// moment after a monitor comes or goes.
void TForm1::deskChanged() {
    keepInside_ = true;
    fitTimer_.start();
}

bool TForm1::fitToScale() {
    if (devicePixelRatioF() == fittedScale_) return false;
    fittedScale_ = devicePixelRatioF();
    // Through a size one unit smaller, so that Qt tells the window system the size and its limits
    // at the new scale even where it believes the size unchanged.
    setFixedSize(kClientSize - QSize(1, 1));
    setFixedSize(kClientSize);
    // Every part drawn anew at the new scale: a fit made again changes the screen's scale under
    // the window, which Qt tells no widget, and the list's headers kept what they had drawn.
    for (QWidget* part : findChildren<QWidget*>()) part->update();
    update();
    return true;
}

void TForm1::fitToScreen() {
    if (!isVisible() || !screen() || !windowHandle()) return;
    orvanta::RefitScreen(screen(), kClientSize, windowHandle()->frameMargins());
    const bool rescaled = fitToScale();
    const bool keepInside = std::exchange(keepInside_, false) || rescaled;
    const QRect free = orvanta::FreeAreaOf(screen());
    if (keepInside && !free.isEmpty() && !free.contains(frameGeometry())) centreOnScreen(windowHandle()->frameMargins());
}

// The about page's texts, as its tab's description: a screen reader says them as the tab is
// reached, where Tab reaches only the version field and the two links.
void TForm1::DescribeAboutPage() {
    const QStringList texts{Label1->text(), Label2->text() + Edit_SoftVer->text(), Label3->text(), Label4->text(),
                            Label5->text()};
    TabSheet2->setAccessibleDescription(texts.join(QStringLiteral("，")));
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

// The list as one window: its frame, cells, column titles, row indicator, corner and both
// scroll bars. Events reach whichever part is under the pointer.
QList<QWidget*> TForm1::gridParts() const {
    QList<QWidget*> parts = DBGrid1->findChildren<QWidget*>();
    parts.prepend(DBGrid1);
    return parts;
}

bool TForm1::isGridPart(QObject* object) const {
    for (QObject* o = object; o; o = o->parent())
        if (o == DBGrid1) return true;
    return false;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == searchkeyword) {
        // A click is a left press and a left release inside the box; a double click is a left
        // double click. Other buttons (the context menu) and a press dragged out leave the text.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                keywordPressed_ = mouse->button() == Qt::LeftButton;
                break;
            case QEvent::MouseButtonRelease:
                if (mouse->button() == Qt::LeftButton && keywordPressed_ &&
                    searchkeyword->rect().contains(mouse->position().toPoint()))
                    searchkeywordClick();
                keywordPressed_ = false;
                break;
            case QEvent::MouseButtonDblClick:
                keywordPressed_ = false;  // the release that follows is not a click of its own
                if (mouse->button() == Qt::LeftButton) searchkeywordDblClick();
                break;
            default:
                break;
        }
        return QWidget::eventFilter(watched, event);
    }
    if (FOldGridWindowProc && isGridPart(watched)) return GridWindowProc(watched, event);
    return QWidget::eventFilter(watched, event);
}
