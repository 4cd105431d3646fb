// The list and title search, the reader pane, the wheel, copy and the publisher links, on a
// small collection whose entries each show one case.
#include <QClipboard>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QUrlQuery>
#include <QWheelEvent>

#include "window_test_support.h"

// Receives the addresses the window asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher() {
        QDesktopServices::setUrlHandler("https", this, "open");
        QDesktopServices::setUrlHandler("http", this, "open");
    }
    ~UrlCatcher() override {
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
    }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class WindowBehaviourTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataFolder> folder;
    std::unique_ptr<MessageCapture> capture;
    std::unique_ptr<TForm1> form;

    QTableView* grid() { return child<QTableView>(form.get(), "DBGrid1"); }
    QLineEdit* keyword() { return child<QLineEdit>(form.get(), "searchkeyword"); }
    QString pane() { return child<QPlainTextEdit>(form.get(), "Memo_Info")->toPlainText(); }
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(form.get(), button), Qt::LeftButton); }
    void search(const QString& text) {
        keyword()->setText(text);
        click("Button_Search");
    }
    QStringList listedTitles() {
        QStringList titles;
        for (int r = 0; r < grid()->model()->rowCount(); ++r) titles << grid()->model()->index(r, 1).data().toString();
        return titles;
    }
    int currentRow() { return grid()->currentIndex().row(); }
    void clickRow(int row) {
        grid()->scrollTo(grid()->model()->index(row, 1));
        QRect cell = grid()->visualRect(grid()->model()->index(row, 1));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void wheel(QPoint angle) {
        QPoint at = grid()->viewport()->rect().center();
        QWheelEvent e(at, grid()->viewport()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid()->viewport(), &e);
    }
    void verifyOnlyTheTitleColumnShows() {
        QVERIFY(grid()->isColumnHidden(0));
        QVERIFY(!grid()->isColumnHidden(1));
        QVERIFY(grid()->isColumnHidden(2));
        QCOMPARE(grid()->columnWidth(1), 300);
        QCOMPARE(grid()->model()->columnCount(), 3);
    }

    static constexpr int kEntries = 9;

private slots:
    void init() {
        folder = std::make_unique<TestDataFolder>();
        capture = std::make_unique<MessageCapture>();
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(capture->messages.isEmpty());
    }
    void cleanup() {
        form.reset();
        capture.reset();
        folder.reset();
    }

    void refreshListsEveryEntry() {
        search("月");
        click("Button_Refresh");
        QCOMPARE(statusText(form.get()), "共" + QString::number(kEntries) + "条信息");
        QCOMPARE(grid()->model()->rowCount(), kEntries);
        QCOMPARE(listedTitles().first(), QStringLiteral("静夜思"));
        verifyOnlyTheTitleColumnShows();
    }

    void searchShowsMatchesAndCounts_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("common character") << "月" << QStringList{"月下独酌"};
        QTest::newRow("percent matches all") << "%" << QStringList();  // checked by count below
        QTest::newRow("quote") << "'" << QStringList{"It's a quote"};
        QTest::newRow("percent literal inside") << "0%" << QStringList{"100% sure"};
        QTest::newRow("underscore is one character") << "r_s" << QStringList{"under_score"};
        QTest::newRow("bracket") << "[b" << QStringList{"[bracket]"};
        QTest::newRow("blanks only") << "  " << QStringList{"two  blanks"};
        QTest::newRow("letter case ignored") << "IT'S" << QStringList{"It's a quote"};
    }
    void searchShowsMatchesAndCounts() {
        QFETCH(QString, keyword);
        QFETCH(QStringList, titles);
        search(keyword);
        const int count = titles.isEmpty() ? kEntries : static_cast<int>(titles.size());
        QCOMPARE(statusText(form.get()), "关于" + keyword + "的信息,共搜索到" + QString::number(count) + "条");
        if (!titles.isEmpty()) QCOMPARE(listedTitles(), titles);
        QCOMPARE(grid()->model()->rowCount(), count);
        QVERIFY(capture->messages.isEmpty());
        verifyOnlyTheTitleColumnShows();
    }

    void searchWithoutHitsSaysSoAndListsEverything() {
        search("不存在的词");
        QCOMPARE(capture->messages, QStringList{QStringLiteral("对不起没有找到相关信息！请重新输入关键词")});
        QCOMPARE(grid()->model()->rowCount(), kEntries);
        QCOMPARE(statusText(form.get()), QStringLiteral("关于不存在的词的信息,共搜索到0条"));
        verifyOnlyTheTitleColumnShows();
    }

    void emptyKeywordChangesNothing() {
        search("月");
        const QString status = statusText(form.get());
        search("");
        QCOMPARE(capture->messages, QStringList{QStringLiteral("请输入搜索关键词！")});
        QCOMPARE(statusText(form.get()), status);
        QCOMPARE(listedTitles(), QStringList{"月下独酌"});
    }

    void untouchedBoxSearchesItsOwnText() {
        click("Button_Search");
        QCOMPARE(statusText(form.get()), QStringLiteral("关于请输入搜索关键词的信息,共搜索到0条"));
        QCOMPARE(capture->messages.size(), 1);
    }

    void clickingTheKeywordBoxClearsIt() {
        keyword()->setText("登鹳");
        QTest::mouseClick(keyword(), Qt::LeftButton);
        QVERIFY(keyword()->text().isEmpty());
        keyword()->setText("again");
        QTest::mouseDClick(keyword(), Qt::LeftButton);
        QVERIFY(keyword()->text().isEmpty());
        keyword()->setText("月");
        QTest::keyClick(keyword(), Qt::Key_Return);  // Enter starts nothing
        QCOMPARE(statusText(form.get()), "共" + QString::number(kEntries) + "条信息");
    }

    void formatEntryText_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("markup stripped")
            << "Ti#tle" << "one<br>two<BR>three&nbsp;" << "\"Title\"的解释:\r\none\r\ntwo\r\nthree";
        QTest::newRow("mixed-case tag kept") << "t" << "a<Br>b<bR>c" << "\"t\"的解释:\r\na<Br>b<bR>c";
        QTest::newRow("numeric reference loses its hash") << "t" << "&#20013;" << "\"t\"的解释:\r\n&20013;";
        QTest::newRow("rules apply to the title") << "<BR>&nbsp;x" << "" << "\"\r\nx\"的解释:\r\n";
        QTest::newRow("no row at all") << "" << "" << "\"\"的解释:\r\n";
        QTest::newRow("replacement not searched again") << "t" << "&nb#sp;" << "\"t\"的解释:\r\n";
        QTest::newRow("nbsp inside a tag left alone") << "t" << "<b&nbsp;r>" << "\"t\"的解释:\r\n<br>";
    }
    void formatEntryText() {
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        QCOMPARE(TForm1::FormatEntryText(title, body), expected);
    }

    void clickingARowShowsItsEntry() {
        clickRow(1);
        QCOMPARE(pane(), QStringLiteral("\"登鹳雀楼\"的解释:\n作者：王之涣\n白日依山尽，黄河入海流。"));
        // The header and the row indicator are not cells: the pane stays.
        QTest::mouseClick(grid()->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(150, 5));
        QTest::mouseClick(grid()->verticalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(3, grid()->rowViewportPosition(3) + 5));
        QCOMPARE(pane(), QStringLiteral("\"登鹳雀楼\"的解释:\n作者：王之涣\n白日依山尽，黄河入海流。"));
    }

    void previousAndNextStopAtTheEnds() {
        click("Button1");  // at the first entry: shows it again
        QVERIFY(pane().startsWith("\"静夜思\""));
        QCOMPARE(currentRow(), 0);
        click("Button2");
        QVERIFY(pane().startsWith("\"登鹳雀楼\""));
        QCOMPARE(currentRow(), 1);
        clickRow(kEntries - 1);
        click("Button2");  // at the last entry: shows it again
        QVERIFY(pane().startsWith("\"two  blanks\""));
        QCOMPARE(currentRow(), kEntries - 1);
    }

    void wheelMovesTheRowWithoutShowingIt() {
        clickRow(0);
        const QString shown = pane();
        wheel({0, -120});
        QCOMPARE(currentRow(), 1);
        wheel({0, -360});  // one message, one step, whatever the delta
        QCOMPARE(currentRow(), 2);
        wheel({0, 120});
        QCOMPARE(currentRow(), 1);
        wheel({120, 0});  // horizontal: not the vertical wheel, left to the list
        wheel({0, 0});    // a gesture phase without a delta
        QCOMPARE(currentRow(), 1);
        QCOMPARE(pane(), shown);
        click("Button2");  // the query moved with the list
        QVERIFY(pane().startsWith("\"月下独酌\""));
    }

    void copyPutsTheShownTextOnTheClipboard() {
        click("Button_Copy");
        QCOMPARE(capture->messages, QStringList{QStringLiteral("请选择一条信息再复制！")});
        clickRow(0);
        auto memo = child<QPlainTextEdit>(form.get(), "Memo_Info");
        memo->moveCursor(QTextCursor::End);
        memo->insertPlainText(" typed");
        click("Button_Copy");
        QCOMPARE(capture->messages.last(), QStringLiteral("该信息已经拷贝到剪切板."));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("\"静夜思\"的解释:\n作者：李白\n床前明月光，疑是地上霜。\n举头望明月，低头思故乡。 typed"));
    }

    void readerKeepsItsTextThroughListActions() {
        clickRow(2);
        const QString shown = pane();
        click("Button_Refresh");
        search("登");
        search("不存在");
        QCOMPARE(pane(), shown);
    }

    void linksOpenTaggedVersionedAddresses_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("address");
        QTest::newRow("banner") << "Image1" << "https://www.orv.example/?qq=Orvanta1.0.20100818";
        QTest::newRow("about official") << "Label3" << "https://www.orv.example/?qq=Orvanta1.0.20100818";
        QTest::newRow("footer official") << "Label9" << "https://www.orv.example/?qq=Orvanta1.0.20100818";
        QTest::newRow("about support") << "Label5" << "https://help.orv.example/?qq=Orvanta1.0.20100818";
        QTest::newRow("footer support") << "Label8" << "https://help.orv.example/?qq=Marrowby1.0.20100818";
        QTest::newRow("upgrade") << "Button_Updata" << "https://help.orv.example/?qq=Pelquin1.0.20100818";
        QTest::newRow("third site") << "Label6" << "https://books.orv.example/?qq=Orvanta1.0.20100818";
        QTest::newRow("fourth site") << "Label7" << "https://learn.orv.example/?qq=Orvanta1.0.20100818";
    }
    void linksOpenTaggedVersionedAddresses() {
        QFETCH(QString, control);
        QFETCH(QString, address);
        UrlCatcher catcher;
        QWidget* w = form->findChild<QWidget*>(control);
        QVERIFY(w);
        if (control == "Label3" || control == "Label5") child<QTabWidget>(form.get(), "PageControl1")->setCurrentIndex(1);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.first().toString(QUrl::FullyEncoded), address);
    }

    void linksCarryWhateverTheVersionFieldHolds_data() {
        QTest::addColumn<QString>("version");
        QTest::newRow("edited") << "2.0 测试#&=+";
        QTest::newRow("empty") << "";
    }
    void linksCarryWhateverTheVersionFieldHolds() {
        QFETCH(QString, version);
        UrlCatcher catcher;
        child<QLineEdit>(form.get(), "Edit_SoftVer")->setText(version);
        click("Button_Updata");
        QCOMPARE(catcher.urls.size(), 1);
        const QUrl url = catcher.urls.first();
        QCOMPARE(url.host(), QStringLiteral("help.orv.example"));
        QCOMPARE(QUrlQuery(url).queryItems(QUrl::FullyDecoded).size(), 1);
        QCOMPARE(QUrlQuery(url).queryItemValue("qq", QUrl::FullyDecoded), "Pelquin" + version);
        QVERIFY(url.fragment().isEmpty());
    }
};

ORVANTA_WINDOW_TEST_MAIN(WindowBehaviourTest)
#include "window_behaviour_test.moc"
