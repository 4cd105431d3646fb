// What assistive technology is told, offscreen: read through Qt's accessibility interfaces and
// events, which the AT-SPI bridge (Linux) and the UI Automation bridge (Windows) pass on. One
// focused element at every step of a keyboard walk, and the news a screen reader is given away
// from the focus.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include "orvanta_settings.h"
#include "window_test_support.h"

namespace {

struct Told {
    QAccessible::Event type;
    QObject* object;
    QAccessible::Role role;
    QString name;
    QString value;  // a value change's text
};
QList<Told> told;

void listen(QAccessibleEvent* event) {
    QAccessibleInterface* iface = event->accessibleInterface();
    Told t{event->type(), event->object(), iface ? iface->role() : QAccessible::NoRole,
           iface ? iface->text(QAccessible::Name) : QString(), {}};
    if (event->type() == QAccessible::ValueChanged) {
        const QVariant value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
        if (value.typeId() == QMetaType::QString) t.value = value.toString();
    }
    told << t;
}

// The news a screen reader was given since the list was last cleared: on Windows a value change of
// text (a UI Automation notification), elsewhere a notification shown with the text as its name.
QStringList announcements() {
    QStringList texts;
    for (const Told& t : told) {
#ifdef Q_OS_WIN
        if (t.type == QAccessible::ValueChanged && !t.value.isEmpty()) texts << t.value;
#else
        if (t.type == QAccessible::ObjectShow && t.role == QAccessible::Notification) texts << t.name;
#endif
    }
    return texts;
}

// Every element under `root` that says it has the keyboard focus, as "role name".
void collectFocused(QAccessibleInterface* iface, QStringList& found, int depth = 0) {
    if (!iface || depth > 20) return;
    const QAccessible::State state = iface->state();
    if (state.focused && !state.invisible)
        found << QString::number(int(iface->role()), 16) + " " + iface->text(QAccessible::Name);
    for (int i = 0; i < iface->childCount(); ++i) collectFocused(iface->child(i), found, depth + 1);
}

QStringList focusedUnder(QWidget* root) {
    QStringList found;
    collectFocused(QAccessible::queryAccessibleInterface(root), found);
    return found;
}

}  // namespace

class WindowAccessibilityTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataFolder> folder;
    std::unique_ptr<MessageCapture> capture;
    std::unique_ptr<TForm1> form;

    QTableView* grid() { return child<QTableView>(form.get(), "DBGrid1"); }
    QString focusName() {
        QWidget* focus = QApplication::focusWidget();
        return qobject_cast<QTabBar*>(focus) ? QStringLiteral("tabs") : focus->objectName();
    }
    // Exactly one element of the window tells it has the focus, and it is the focused control (the
    // list's current cell, the bar's current tab); the last focus event named it.
    void verifyOneFocus(const QString& step) {
        QCoreApplication::processEvents();  // what the controls tell once the key is handled
        const QStringList focused = focusedUnder(form.get());
        QVERIFY2(focused.size() == 1, qPrintable(step + ": focused " + focused.join(" | ")));
        QWidget* focus = QApplication::focusWidget();
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(focus);
        QAccessibleInterface* expected = control->focusChild() ? control->focusChild() : control;
        QString name = QString::number(int(expected->role()), 16) + " " + expected->text(QAccessible::Name);
        if (focus == grid())  // the current row's cell
            name = QString::number(int(QAccessible::Cell), 16) + " " + grid()->currentIndex().siblingAtColumn(1).data().toString();
        QVERIFY2(focused.first() == name, qPrintable(step + ": told " + focused.first() + ", focused " + name));
        const auto last = std::find_if(told.rbegin(), told.rend(), [](const Told& t) { return t.type == QAccessible::Focus; });
        QVERIFY2(last != told.rend(), qPrintable(step + ": no focus event"));
        QVERIFY2(QString::number(int(last->role), 16) + " " + last->name == name,
                 qPrintable(step + ": the last focus event named " + last->name + ", not " + name));
    }

private slots:
    void initTestCase() {
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        QAccessible::installUpdateHandler(listen);
        QVERIFY(QAccessible::isActive());
    }
    void init() {
        folder = std::make_unique<TestDataFolder>();
        capture = std::make_unique<MessageCapture>();
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QApplication::setActiveWindow(form.get());
        QTRY_VERIFY(QApplication::focusWidget());
        told.clear();
    }
    void cleanup() {
        form.reset();
        capture.reset();
        folder.reset();
    }

    // The whole tab order with Tab, from the page tabs round to them again, and the about page:
    // at every step one element has the focus.
    void oneFocusAtEveryStepOfTheKeyboardWalk() {
        QCOMPARE(focusName(), QStringLiteral("tabs"));
        QStringList walked;
        for (int step = 0; step < 40; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << focusName();
            verifyOneFocus(QString::number(step) + " " + walked.last());
            if (walked.last() == "tabs") break;
        }
        QCOMPARE(walked.last(), QStringLiteral("tabs"));
        QVERIFY2(walked.contains("Label9") && walked.contains("DBGrid1") && walked.contains("Button_Updata"),
                 qPrintable(walked.join(" ")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);  // 关于我们
        QCOMPARE(child<QTabWidget>(form.get(), "PageControl1")->currentIndex(), 1);
        verifyOneFocus("关于我们");
        for (const char* expected : {"Edit_SoftVer", "Label3", "Label5", "Button_Close"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(focusName(), QString::fromLatin1(expected));
            verifyOneFocus(expected);
        }
    }

    // A message box: its one button has the focus, not also the box holding it; when it closes
    // the focus event names the control the focus went back to, last.
    void aMessageBoxTellsOneFocus() {
        const orvanta::MessageHandler tests = orvanta::SetMessageHandler({});  // the real box
        auto* copy = child<QPushButton>(form.get(), "Button_Copy");
        copy->setFocus();
        QTRY_VERIFY(copy->hasFocus());
        QStringList inTheBox;
        QTimer::singleShot(200, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            inTheBox = focusedUnder(box);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QTest::mouseClick(copy, Qt::LeftButton);  // an empty pane: "请选择一条信息再复制！"
        orvanta::SetMessageHandler(tests);
        QApplication::setActiveWindow(form.get());  // as the window system gives the window back
        QVERIFY2(inTheBox.size() == 1 && inTheBox.first().startsWith(QString::number(int(QAccessible::Button), 16)),
                 qPrintable(inTheBox.join(" | ")));
        QTRY_VERIFY2(copy->hasFocus(), qPrintable(focusName()));
        QTRY_VERIFY(!told.isEmpty() && told.last().type == QAccessible::Focus);
        verifyOneFocus("the box closed");
    }

    // The entry the reader shows is announced, with its author; so is the status line's answer
    // to a search and a refresh. Nothing is announced for a row merely moved to.
    void whatChangesAwayFromTheFocusIsAnnounced() {
        grid()->setFocus();
        QTRY_VERIFY(grid()->hasFocus());
        QTest::keyClick(grid(), Qt::Key_Down);
        QCOMPARE(announcements(), QStringList());
        QTest::keyClick(grid(), Qt::Key_Return);
        QCOMPARE(announcements(), QStringList{QStringLiteral("登鹳雀楼，作者：王之涣")});
        told.clear();
        QTest::mouseClick(child<QPushButton>(form.get(), "Button2"), Qt::LeftButton);  // 下一章
        QCOMPARE(announcements(), QStringList{QStringLiteral("月下独酌，作者：李白")});
        told.clear();
        child<QLineEdit>(form.get(), "searchkeyword")->setText(QStringLiteral("月"));
        QTest::mouseClick(child<QPushButton>(form.get(), "Button_Search"), Qt::LeftButton);
        QCOMPARE(announcements(), QStringList{QStringLiteral("关于月的信息,共搜索到1条")});
        told.clear();
        QTest::mouseClick(child<QPushButton>(form.get(), "Button_Refresh"), Qt::LeftButton);
        QCOMPARE(announcements(), QStringList{QStringLiteral("共12条信息")});
    }

    // The about page's texts are its tab's description, so a screen reader says them as the tab
    // is reached; they follow the version field.
    void theAboutPagesTextsAreItsTabsDescription() {
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(form->findChild<QTabBar*>());
        QVERIFY(bar && bar->childCount() == 2);
        const QString description = bar->child(1)->text(QAccessible::Description);
        for (const char* label : {"Label1", "Label3", "Label4", "Label5"})
            QVERIFY2(description.contains(child<QLabel>(form.get(), label)->text()), qPrintable(description));
        QVERIFY(description.contains(QStringLiteral("软件版本：" ORVANTA_VERSION_TEXT)));
        child<QLineEdit>(form.get(), "Edit_SoftVer")->setText(QStringLiteral("2.0"));
        QVERIFY(bar->child(1)->text(QAccessible::Description).contains(QStringLiteral("软件版本：2.0")));
        QCOMPARE(bar->child(0)->text(QAccessible::Description), QString());
    }

    // The pages are the page control's children: no stack of pages between them (a "layered pane"
    // a screen reader names each time the focus enters the list).
    void thePagesAreThePageControlsChildren() {
        auto* tabs = child<QTabWidget>(form.get(), "PageControl1");
        QAccessibleInterface* control = QAccessible::queryAccessibleInterface(tabs);
        QCOMPARE(control->childCount(), 3);
        for (int page = 0; page < 2; ++page) {
            QAccessibleInterface* iface = control->child(page);
            QCOMPARE(iface->object(), static_cast<QObject*>(tabs->widget(page)));
            QCOMPARE(iface->parent(), control);
            QCOMPARE(control->indexOfChild(iface), page);
        }
        QCOMPARE(control->child(2)->object(), static_cast<QObject*>(tabs->tabBar()));
        QCOMPARE(control->indexOfChild(control->child(2)), 2);
        for (QAccessibleInterface* up = QAccessible::queryAccessibleInterface(grid()); up; up = up->parent())
            QVERIFY(up->role() != QAccessible::LayeredPane);
    }
};

ORVANTA_WINDOW_TEST_MAIN(WindowAccessibilityTest)
#include "window_accessibility_test.moc"
