// Start-up, the working copy, failed starts, the default exception handler and the layout.
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

#include "database.h"
#include "mapped_copy.h"
#include "res.h"

#include <QResource>
#include <QTemporaryFile>
#include "window_test_support.h"

class WindowLifecycleTest : public QObject {
    Q_OBJECT

private:
    static int collectionEntryCount() {
        QByteArray bytes = collectionBytes();
        auto db = orvanta::store::Database::fromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        return static_cast<int>(db.table(u"data")->scan().size());
    }

private slots:
    void startsWithVersionCountAndFirstPage() {
        TestDataFolder folder;
        MessageCapture capture;
        TForm1 form;
        QCOMPARE(Form1, &form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Orvanta 1.0.20100818"));
        QVERIFY(collectionEntryCount() > 300);
        QCOMPARE(statusText(&form), "共" + QString::number(collectionEntryCount()) + "条信息");
        QCOMPARE(child<QTabWidget>(&form, "PageControl1")->currentIndex(), 0);
        QCOMPARE(child<QLineEdit>(&form, "searchkeyword")->text(), QStringLiteral("请输入搜索关键词"));
        QVERIFY(child<QPlainTextEdit>(&form, "Memo_Info")->toPlainText().isEmpty());
        QCOMPARE(child<QTableView>(&form, "DBGrid1")->model()->rowCount(), collectionEntryCount());
        QVERIFY(capture.messages.isEmpty());
    }

    void workingCopyIsTheResourceWhileOpenAndGoneAfterEachClose_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("exit button") << 0;
        QTest::newRow("close box") << 1;
        QTest::newRow("system menu close") << 2;
    }
    void workingCopyIsTheResourceWhileOpenAndGoneAfterEachClose() {
        QFETCH(int, way);
        TestDataFolder folder;
        MessageCapture capture;
        auto* form = new TForm1;
        form->show();
        QFile copy(folder.workingCopy());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), collectionBytes());
        copy.close();
        QVERIFY(!(QFile::permissions(folder.appFolder()) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther)));
        if (way == 0) {
            QTest::mouseClick(child<QPushButton>(form, "Button_Close"), Qt::LeftButton);
        } else {
            // The close box and the system menu's Close both reach the window as a close event.
            QCloseEvent close;
            QCoreApplication::sendEvent(form, &close);
        }
        QVERIFY(!QFile::exists(folder.workingCopy()));
        delete form;
        QVERIFY(capture.messages.isEmpty());
    }

    void staleWorkingCopyIsReplaced() {
        TestDataFolder folder;
        QDir().mkpath(folder.appFolder());
        QFile stale(folder.workingCopy());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(5 * 4096 + 17, 'x'));  // longer junk than nothing, shorter than the copy
        stale.close();
        MessageCapture capture;
        TForm1 form;
        QFile copy(folder.workingCopy());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), collectionBytes());
        QVERIFY(capture.messages.isEmpty());
    }

    void plantedLinkIsNotFollowed() {
        TestDataFolder folder;
        QDir().mkpath(folder.appFolder());
        const QString target = folder.appFolder() + "/target";
        QFile t(target);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("precious");
        t.close();
        QVERIFY(QFile::link(target, folder.workingCopy()));
        MessageCapture capture;
        {
            TForm1 form;
            QCOMPARE(capture.messages, QStringList{QStringLiteral("程序发生未知错误,请联系客服！")});
            form.close();
        }
        QVERIFY(t.open(QIODevice::ReadOnly));
        QCOMPARE(t.readAll(), QByteArray("precious"));
        QVERIFY(QFileInfo(folder.workingCopy()).isSymLink());  // neither followed nor removed
    }

    void failedStartShowsOneMessageAndAnEmptyWindow_data() {
        QTest::addColumn<QString>("failure");
        QTest::newRow("folder cannot be written") << "folder";
        QTest::newRow("resource missing") << "resource";
    }
    void failedStartShowsOneMessageAndAnEmptyWindow() {
        QFETCH(QString, failure);
        TestDataFolder folder;
        if (failure == "folder") folder.blockWithFile();
        if (failure == "resource") Q_CLEANUP_RESOURCE(collection);
        MessageCapture capture;
        {
            TForm1 form;
            QCOMPARE(capture.messages, QStringList{QStringLiteral("程序发生未知错误,请联系客服！")});
            QCOMPARE(form.windowTitle(), QStringLiteral("Orvanta 1.0.20100818"));
            QCOMPARE(child<QTableView>(&form, "DBGrid1")->model()->rowCount(), 0);
            QCOMPARE(child<QTableView>(&form, "DBGrid1")->model()->columnCount(), 0);
            QVERIFY(statusText(&form).isEmpty());
            form.close();
        }
        if (failure == "resource") Q_INIT_RESOURCE(collection);
    }

    void exceptionInAHandlerIsShownAndTheWindowGoesOn() {
        TestDataFolder folder;
        MessageCapture capture;
        TForm1 form;
        form.show();
        auto* refresh = child<QPushButton>(&form, "Button_Refresh");
        // Pull the database away under the window: the next reopen fails inside a click handler.
        QCloseEvent close;
        QCoreApplication::sendEvent(&form, &close);  // closes the connection and deletes the copy
        QTest::mouseClick(refresh, Qt::LeftButton);
        QCOMPARE(capture.messages.size(), 1);
        QVERIFY2(capture.messages.first().contains("cannot open database"), qPrintable(capture.messages.first()));
        QCOMPARE(child<QTableView>(&form, "DBGrid1")->model()->rowCount(), 0);
        // The loop went on: with the file back, the same button works.
        orvanta::ExtractResourceToFile("_", "MDB", folder.workingCopy());
        QTest::mouseClick(refresh, Qt::LeftButton);
        QCOMPARE(capture.messages.size(), 1);
        QVERIFY(child<QTableView>(&form, "DBGrid1")->model()->rowCount() > 0);
    }

    void resourceLookupIgnoresLetterCase() {
        QTemporaryDir dir;
        const QString path = dir.path() + "/copy";
        orvanta::ExtractResourceToFile("_", "mDb", path);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), collectionBytes());
        bool raised = false;
        try {
            orvanta::ExtractResourceToFile("nope", "mdb", path);
        } catch (const orvanta::ShellError&) {
            raised = true;
        }
        QVERIFY(raised);
    }

    void kernelCopyOnlyFromAMappedFile() {
        QTemporaryFile out;
        QVERIFY(out.open());
        // Heap memory has no file behind it: nothing is written and the caller writes itself.
        QByteArray heap(100000, 'x');
        QVERIFY(!orvanta::CopyMappedBytes(heap.constData(), static_cast<size_t>(heap.size()), out.handle()));
        QCOMPARE(out.size(), 0);
        // The collection compiled into this test program is file-backed: copied whole.
        QResource resource(":/MDB/_");
        const QByteArray bytes = collectionBytes();
        if (orvanta::CopyMappedBytes(resource.data(), static_cast<size_t>(resource.size()), out.handle())) {
            out.seek(0);
            QCOMPARE(out.readAll(), bytes);
        }
    }

    void layoutMatchesTheDesign_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pixelSize");
        auto row = [](const char* name, QRect g, QString text = {}, int px = 13) {
            QTest::newRow(name) << QString::fromLatin1(name) << g << text << px;
        };
        row("TForm1", {0, 0, 775, 681});
        row("Image1", {0, 0, 775, 130});
        row("Label8", {16, 634, 65, 13}, "支持站");
        row("Label6", {104, 634, 39, 13}, "诗词库");
        row("Label7", {164, 634, 52, 13}, "学习园地");
        row("Label9", {248, 634, 52, 13}, "官方网站");
        row("PageControl1", {0, 130, 775, 494});
        row("StatusBar1", {0, 658, 775, 23});
        row("StatusPanel0", {0, 0, 300, 23});
        row("StatusPanel1", {300, 0, 150, 23}, "用户交流群:10000001");
        row("Button_Close", {688, 629, 75, 25}, "退出");
        row("Button_Updata", {592, 629, 75, 25}, "软件升级");
        row("GroupBox1", {0, 0, 767, 466});
        row("searchkeyword", {8, 19, 280, 21}, "请输入搜索关键词");
        row("Button_Search", {296, 16, 75, 25}, "搜索");
        row("Button_Refresh", {376, 16, 75, 25}, "刷新");
        row("Button_Copy", {456, 16, 75, 25}, "复制");
        row("DBGrid1", {7, 48, 282, 393});
        row("Memo_Info", {296, 48, 465, 393}, "", 19);
        row("Button1", {621, 442, 68, 20}, "上一章");
        row("Button2", {693, 442, 68, 20}, "下一章");
        row("GroupBox2", {0, 0, 767, 466});
        row("Label1", {40, 56, 156, 13}, "软件名称：Orvanta");
        row("Label2", {40, 80, 65, 13}, "软件版本：");
        row("Edit_SoftVer", {106, 76, 121, 21}, "1.0.20100818");
        row("Label3", {40, 104, 249, 13}, "官方网站：Orvanta官网 www.orv.example");
        row("Label4", {40, 128, 170, 13}, "联系方式：mail@orv.example");
        row("Label5", {40, 152, 221, 13}, "技术支持：支持站 help.orv.example");
    }
    void layoutMatchesTheDesign() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(int, pixelSize);
        TestDataFolder folder;
        MessageCapture capture;
        TForm1 form;
        QWidget* w = name == "TForm1" ? &form : form.findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(QRect(w == &form ? QPoint(0, 0) : w->pos(), w->size()), geometry);
        if (!text.isEmpty()) {
            QString shown = w->property("text").toString();
            if (auto* box = qobject_cast<QGroupBox*>(w)) shown = box->title();
            QCOMPARE(shown, text);
        }
        QCOMPARE(w->font().family(), QStringLiteral("宋体"));
        QCOMPARE(w->font().pixelSize(), pixelSize);
    }

    void windowIsFixedWithoutMinimiseOrMaximise() {
        TestDataFolder folder;
        MessageCapture capture;
        TForm1 form;
        QCOMPARE(form.minimumSize(), QSize(775, 681));
        QCOMPARE(form.maximumSize(), QSize(775, 681));
        QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form.windowFlags() & Qt::WindowCloseButtonHint);
        auto tabs = child<QTabWidget>(&form, "PageControl1");
        QCOMPARE(tabs->tabText(0), QStringLiteral("信息管理"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("关于我们"));
        QCOMPARE(child<QLabel>(&form, "Label8")->cursor().shape(), Qt::WhatsThisCursor);
        QCOMPARE(child<QLabel>(&form, "Label6")->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(child<QLabel>(&form, "Label5")->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(child<QLabel>(&form, "Label3")->cursor().shape(), Qt::WhatsThisCursor);
        QCOMPARE(child<QLabel>(&form, "Label8")->palette().color(QPalette::WindowText), QColor("#008000"));
        QCOMPARE(child<QLabel>(&form, "Label6")->palette().color(QPalette::WindowText), QColor("#000080"));
        QCOMPARE(child<QLabel>(&form, "Label7")->palette().color(QPalette::WindowText), QColor("#ff00ff"));
    }

    void skinDrawsItsKindsAndSparesTag99() {
        TestDataFolder folder;
        MessageCapture capture;
        TForm1 form;
        QVERIFY(!form.styleSheet().isEmpty());
        QCOMPARE(child<QPushButton>(&form, "Button_Search")->property("skinned").toBool(), true);
        QCOMPARE(child<QLineEdit>(&form, "searchkeyword")->property("skinned").toBool(), true);
        QCOMPARE(child<QGroupBox>(&form, "GroupBox1")->property("skinned").toBool(), true);
        QCOMPARE(child<QLabel>(&form, "Label1")->property("skinned").toBool(), false);  // labels are not a skinned kind
        QPushButton plain(&form);
        plain.setProperty("tag", SkinData::kUnskinnedTag);
        SkinData skin;
        skin.Apply(&form);
        QCOMPARE(plain.property("skinned").toBool(), false);
    }

    void titleColumnIsWiderThanTheListSoItScrolls() {
        TestDataFolder folder;
        MessageCapture capture;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto grid = child<QTableView>(&form, "DBGrid1");
        QCOMPARE(grid->columnWidth(1), 300);
        QTRY_VERIFY(grid->horizontalScrollBar()->isVisible());
    }
};

ORVANTA_WINDOW_TEST_MAIN(WindowLifecycleTest)
#include "window_lifecycle_test.moc"
