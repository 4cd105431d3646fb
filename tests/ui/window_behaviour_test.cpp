// The list and title search, the reader pane, the wheel, copy and the publisher links, on a
// small collection whose entries each show one case.
#include <QAccessible>
#include <QClipboard>
#include <QDesktopServices>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTabBar>
#include <QTableView>
#include <QToolTip>
#include <QUrlQuery>
#include <QWheelEvent>

#include "orvanta_settings.h"
#include "window_test_support.h"

// Receives the addresses the window asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Qt passes an address of a registered scheme to the slot named here, looked up by name at run
    // time, and starts no browser. Both schemes are taken because the root addresses are build
    // settings and may use either.
    UrlCatcher() {
        QDesktopServices::setUrlHandler("https", this, "open");
        QDesktopServices::setUrlHandler("http", this, "open");
    }
    // The handlers belong to the process, not to a window, so they are taken back when the catcher
    // goes out of scope. Otherwise the registration would outlast the test that made it.
    ~UrlCatcher() override {
        QDesktopServices::unsetUrlHandler("https");
        QDesktopServices::unsetUrlHandler("http");
    }
    // In the order the window asked for them. The tests compare the size before they call first(),
    // which must not be called on an empty list.
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class WindowBehaviourTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDataFolder> folder;
    std::unique_ptr<MessageCapture> capture;
    // Declared after the folder and the capture, so that even without cleanup it would be
    // destroyed before them.
    std::unique_ptr<TForm1> form;

    QTableView* grid() { return child<QTableView>(form.get(), "DBGrid1"); }
    QLineEdit* keyword() { return child<QLineEdit>(form.get(), "searchkeyword"); }
    // A plain text edit gives its lines back separated by \n. Texts compared with the pane are
    // therefore written with \n, while those compared with FormatEntryText directly have \r\n.
    QString pane() { return child<QPlainTextEdit>(form.get(), "Memo_Info")->toPlainText(); }
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(form.get(), button), Qt::LeftButton); }
    // Sets the text directly instead of clicking into the box first, since a click there clears
    // it. The search has to be started with the button: Enter does nothing in this box.
    void search(const QString& text) {
        keyword()->setText(text);
        click("Button_Search");
    }
    // Reads the model's column 1, the one column left visible, from the top row down. Comparing
    // the result checks the order of the titles as well as which ones are listed.
    QStringList listedTitles() {
        QStringList titles;
        for (int r = 0; r < grid()->model()->rowCount(); ++r) titles << grid()->model()->index(r, 1).data().toString();
        return titles;
    }
    // Gives -1 when the list has no current row, as an invalid index has that row number.
    int currentRow() { return grid()->currentIndex().row(); }
    // The row is scrolled into view first: the rectangle of a row outside the view lies outside
    // the viewport, and a click at its centre would miss the cell.
    void clickRow(int row) {
        grid()->scrollTo(grid()->model()->index(row, 1));
        QRect cell = grid()->visualRect(grid()->model()->index(row, 1));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Sends one wheel message to the middle of the list. The angle is in eighths of a degree, so
    // 120 is one notch of a common mouse; a negative y turns towards the user and moves the row
    // down.
    void wheel(QPoint angle) {
        QPoint at = grid()->viewport()->rect().center();
        QWheelEvent e(at, grid()->viewport()->mapToGlobal(at), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid()->viewport(), &e);
    }
    // A failed check returns from this helper, not from the test that called it. The test is still
    // marked as failed, but its next lines run.
    void verifyOnlyTheTitleColumnShows() {
        QVERIFY(grid()->isColumnHidden(0));
        QVERIFY(!grid()->isColumnHidden(1));
        QVERIFY(grid()->isColumnHidden(2));
        QCOMPARE(grid()->columnWidth(1), 300);
        QCOMPARE(grid()->model()->columnCount(), 3);
    }

    // Must equal the length of kAllTitles. Adding an entry to the collection means changing both,
    // and the tests that name rows by position: row 1 is 登鹳雀楼, and the title with markup is looked
    // for at kEntries - 1.
    static constexpr int kEntries = 12;
    // test_collection.tsv's titles, in its order.
    static inline const QStringList kAllTitles{"静夜思", "登鹳雀楼", "月下独酌", "It's a quote", "100% sure",
                                               "under_score", "[bracket]", "#井号题", "西安怀古", "长卷",
                                               "two  blanks", "<b>粗体</b>"};

private slots:
    // The window is made last, so that a message it shows while being built is already captured.
    // The final check then demands that there was none, which lets the tests count messages from
    // zero.
    void init() {
        folder = std::make_unique<TestDataFolder>();
        capture = std::make_unique<MessageCapture>();
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(capture->messages.isEmpty());
    }
    // Undoes init in reverse: the window goes while the capture and the folder it was built with
    // still exist. Qt Test calls this after a failed test too.
    void cleanup() {
        form.reset();
        capture.reset();
        folder.reset();
    }

    // The search first cuts the list down to one title. Without it a refresh that did nothing
    // would pass, since a new window already lists all twelve.
    void refreshListsEveryEntry() {
        search("月");
        click("Button_Refresh");
        QCOMPARE(statusText(form.get()), "共" + QString::number(kEntries) + "条信息");
        QCOMPARE(grid()->model()->rowCount(), kEntries);
        QCOMPARE(listedTitles(), kAllTitles);
        verifyOnlyTheTitleColumnShows();
    }

    void searchShowsMatchesAndCounts_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("common character") << "月" << QStringList{"月下独酌"};
        QTest::newRow("percent matches all") << "%" << kAllTitles;
        QTest::newRow("quote") << "'" << QStringList{"It's a quote"};
        QTest::newRow("percent literal inside") << "0%" << QStringList{"100% sure"};
        // Unlike the ASCII sign above, which alone lists all twelve titles, the full-width sign is
        // no wildcard: it lists the one title that holds a percent sign.
        QTest::newRow("full-width percent finds a percent") << "％" << QStringList{"100% sure"};
        QTest::newRow("underscore is one character") << "r_s" << QStringList{"under_score"};
        QTest::newRow("bracket") << "[b" << QStringList{"[bracket]"};
        // The two blanks must reach the search untrimmed and unmerged. A single blank would also
        // be found in "It's a quote" and "100% sure"; two in a row occur in one title.
        QTest::newRow("blanks only") << "  " << QStringList{"two  blanks"};
        QTest::newRow("letter case ignored") << "IT'S" << QStringList{"It's a quote"};
    }
    void searchShowsMatchesAndCounts() {
        QFETCH(QString, keyword);
        QFETCH(QStringList, titles);
        search(keyword);
        // The count is taken from the row's own title list, so 月 must give 共搜索到1条 and a lone
        // percent sign 共搜索到12条. The keyword must come back exactly as given, blanks and full-width
        // sign included.
        QCOMPARE(statusText(form.get()), "关于" + keyword + "的信息,共搜索到" + QString::number(titles.size()) + "条");
        QCOMPARE(listedTitles(), titles);
        QVERIFY(capture->messages.isEmpty());
        verifyOnlyTheTitleColumnShows();
    }

    // Pinyin typed key by key as a reader would without an input method: initials, syllable
    // marks, and a Han character with initials (the character pasted).
    void typedPinyinFindsTheTitle_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("initials") << "jys" << QStringList{"静夜思"};
        QTest::newRow("apostrophe between syllables") << "xi'an" << QStringList{"西安怀古"};
        QTest::newRow("blank between syllables") << "xi an" << QStringList{"西安怀古"};
        QTest::newRow("a character, then initials") << "静ys" << QStringList{"静夜思"};
    }
    void typedPinyinFindsTheTitle() {
        QFETCH(QString, typed);
        QFETCH(QStringList, titles);
        // The click gives the box the focus and empties it, as for a real reader. Without it the
        // keys would be added to the prompt text the box starts with.
        QTest::mouseClick(keyword(), Qt::LeftButton);
        for (QChar c : typed) {
            // Simulated key clicks can carry ASCII characters, but there is no key for a Han
            // character. For 静ys the first character is pasted and the other two are typed.
            if (c.unicode() < 0x80) {
                QTest::keyClicks(keyword(), QString(c));
            } else {  // as an input method would put it in: pasted
                QGuiApplication::clipboard()->setText(QString(c));
                QTest::keyClick(keyword(), Qt::Key_V, Qt::ControlModifier);
            }
        }
        // Checks the input before the search, so that a lost key or a failed paste shows up here
        // and not as a wrong search result.
        QCOMPARE(keyword()->text(), typed);
        click("Button_Search");
        QCOMPARE(statusText(form.get()), "关于" + typed + "的信息,共搜索到" + QString::number(titles.size()) + "条");
        QCOMPARE(listedTitles(), titles);
        QVERIFY(capture->messages.isEmpty());
    }

    // The status line counts hits, not listed rows: it says 0 while the list goes back to all
    // twelve entries. Comparing the whole message list also proves that the message came once.
    void searchWithoutHitsSaysSoAndListsEverything() {
        search("不存在的词");
        QCOMPARE(capture->messages, QStringList{QStringLiteral("对不起没有找到相关信息！请重新输入关键词")});
        QCOMPARE(grid()->model()->rowCount(), kEntries);
        QCOMPARE(statusText(form.get()), QStringLiteral("关于不存在的词的信息,共搜索到0条"));
        verifyOnlyTheTitleColumnShows();
    }

    // The first search gives the window a state that differs from the one at the start. Both the
    // status line and the one-title list must survive the refused search.
    void emptyKeywordChangesNothing() {
        search("月");
        const QString status = statusText(form.get());
        search("");
        QCOMPARE(capture->messages, QStringList{QStringLiteral("请输入搜索关键词！")});
        QCOMPARE(statusText(form.get()), status);
        QCOMPARE(listedTitles(), QStringList{"月下独酌"});
    }

    // A new window's box holds its prompt as ordinary text. Searching without touching it
    // therefore looks for 请输入搜索关键词, finds nothing and shows one message, the one for no hits.
    void untouchedBoxSearchesItsOwnText() {
        click("Button_Search");
        QCOMPARE(statusText(form.get()), QStringLiteral("关于请输入搜索关键词的信息,共搜索到0条"));
        QCOMPARE(capture->messages.size(), 1);
    }

    // The status line shows the keyword as typed: markup in it is text, not formatting.
    void statusShowsTheKeywordCharacterForCharacter_data() {
        // A keyword added here must have no hit, because the expected line ends in 0条. A bare <b>
        // would not do: it finds the last title.
        QTest::addColumn<QString>("keyword");
        QTest::newRow("bold tag") << "<b>月</b>";
        QTest::newRow("entity") << "&lt;";
        QTest::newRow("line break tag") << "<br>";
        QTest::newRow("lone angle bracket") << "a<b";
        QTest::newRow("ampersand entity") << "&amp;";
    }
    void statusShowsTheKeywordCharacterForCharacter() {
        QFETCH(QString, keyword);
        search(keyword);
        auto* status = child<QLabel>(form.get(), "StatusPanel0");
        const QString expected = "关于" + keyword + "的信息,共搜索到0条";
        QCOMPARE(status->text(), expected);
        QCOMPARE(status->textFormat(), Qt::PlainText);
        // Drawn as a plain-text label of the same place and font draws the same characters.
        QLabel reference(status->parentWidget());
        // The reference label is not shown on screen: a child made after its parent was shown
        // stays hidden until told otherwise, and grab draws it all the same. Sharing the parent
        // gives it the same inherited look, so that the text is all that could differ.
        reference.setGeometry(status->geometry());
        reference.setFont(status->font());
        reference.setTextFormat(Qt::PlainText);
        reference.setText(expected);
        // The text and format checks above read properties; this one compares the pixels, and so
        // catches a label that holds the right string but draws it differently.
        QCOMPARE(status->grab().toImage(), reference.grab().toImage());
    }

    void everyLabelShowsPlainText() {
        // Labels that hold a picture are passed over, as they draw no text. The object name in the
        // failure message tells which label is wrong.
        for (QLabel* label : form->findChildren<QLabel*>())
            if (label->pixmap().isNull()) QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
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
        // Had Enter started a search for 月, the line would now read 关于月的信息,共搜索到1条. The count from
        // the start of the window shows that nothing ran.
        QCOMPARE(statusText(form.get()), "共" + QString::number(kEntries) + "条信息");
    }

    // Only a left click (press and release inside) and a left double click clear the box.
    void keywordBoxClearsOnlyOnAClick_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("releaseInside");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("left, released inside") << int(Qt::LeftButton) << true << true;
        QTest::newRow("left, released outside") << int(Qt::LeftButton) << false << false;
        QTest::newRow("right, released inside") << int(Qt::RightButton) << true << false;
        QTest::newRow("right, released outside") << int(Qt::RightButton) << false << false;
        QTest::newRow("middle, released inside") << int(Qt::MiddleButton) << true << false;
        QTest::newRow("middle, released outside") << int(Qt::MiddleButton) << false << false;
    }
    void keywordBoxClearsOnlyOnAClick() {
        QFETCH(int, button);
        QFETCH(bool, releaseInside);
        QFETCH(bool, cleared);
        keyword()->setContextMenuPolicy(Qt::PreventContextMenu);  // the menu would block the test
        keyword()->setText("登鹳");
        const QPoint inside = keyword()->rect().center();
        // 40 pixels beyond the right edge, at the same height. The release is still sent to the
        // box, as Qt does for the widget where the press happened, so the position alone tells the
        // two cases apart.
        const QPoint outside(keyword()->width() + 40, inside.y());
        const auto b = static_cast<Qt::MouseButton>(button);
        QTest::mousePress(keyword(), b, {}, inside);
        QTest::mouseRelease(keyword(), b, {}, releaseInside ? inside : outside);
        QCOMPARE(keyword()->text().isEmpty(), cleared);
        // The first half may have emptied the box, so the text is put back. The double click is
        // then judged by itself, and of the three buttons the left one must clear.
        keyword()->setText("登鹳");
        QTest::mouseDClick(keyword(), b, {}, inside);
        QCOMPARE(keyword()->text().isEmpty(), b == Qt::LeftButton);
    }

    // The rows fix the order of the replacements as well as their results. <br> and <BR> become
    // \r\n, # and &nbsp; are dropped, and both line-break tags and hashes are dealt with before
    // &nbsp;, as the last two rows show.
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
        // With the hash gone, &nb#sp; has become &nbsp;, which is then dropped too, and the body
        // ends up empty. In the other order &nbsp; would be left in the text.
        QTest::newRow("hash removed before nbsp is looked for") << "t" << "&nb#sp;" << "\"t\"的解释:\r\n";
        // Dropping &nbsp; from <b&nbsp;r> leaves <br>. It stays as text because the line-break
        // tags were replaced earlier and are not looked for again.
        QTest::newRow("tag joined by a later removal stays") << "t" << "<b&nbsp;r>" << "\"t\"的解释:\r\n<br>";
    }
    // FormatEntryText is static, so the test needs no entry in the collection and can pass it
    // texts that no entry holds.
    void formatEntryText() {
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        QCOMPARE(TForm1::FormatEntryText(title, body), expected);
    }

    // What a screen reader is told as an entry is shown: the title as the heading shows it and the
    // body's first line.
    void entryAnnouncement_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("title and author") << "登鹳雀楼" << "作者：王之涣<br>白日依山尽" << "登鹳雀楼，作者：王之涣";
        QTest::newRow("markup of the heading") << "#井号<br>题" << "作者：甲" << "井号 题，作者：甲";
        QTest::newRow("blanks round the first line") << "t" << "&nbsp;&nbsp;作者：乙 <BR>x" << "t，作者：乙";
        QTest::newRow("a body of one line") << "t" << "一行" << "t，一行";
        QTest::newRow("an empty body") << "t" << "" << "t";
        QTest::newRow("a body that starts with a break") << "t" << "<br>second" << "t";
        QTest::newRow("no row at all") << "" << "" << "";
    }
    void entryAnnouncement() {
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        const QString shown = TForm1::FormatEntryText(title, body).replace("\r\n", "\n");
        QCOMPARE(TForm1::EntryAnnouncement(title, shown), expected);
    }

    void clickingARowShowsItsEntry() {
        clickRow(1);
        QCOMPARE(pane(), QStringLiteral("\"登鹳雀楼\"的解释:\n作者：王之涣\n白日依山尽，黄河入海流。"));
        // The header and the row indicator are not cells: the pane stays.
        QTest::mouseClick(grid()->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(150, 5));
        // Aimed at the indicator beside row 3. If it counted as a click on a cell, the pane would
        // change to the entry "It's a quote".
        QTest::mouseClick(grid()->verticalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(3, grid()->rowViewportPosition(3) + 5));
        QCOMPARE(pane(), QStringLiteral("\"登鹳雀楼\"的解释:\n作者：王之涣\n白日依山尽，黄河入海流。"));
    }

    // 长卷's body (400 numbered verses, over 9 KB) lies on a chain of long-value pages: shown
    // whole, left for another entry, and shown again the same.
    void longEntryShowsWholeEachTime() {
        // Builds the whole text, one line for each of the 400 verses, so that a body cut short, or
        // with a piece missing or repeated in the middle, fails the comparison.
        QString expected = QStringLiteral("\"长卷\"的解释:\n作者：test");
        for (int n = 1; n <= 400; ++n) expected += QStringLiteral("\n第%1句，长风万里送秋雁。").arg(n);
        const int row = kAllTitles.indexOf("长卷");
        clickRow(row);
        QCOMPARE(pane(), expected);
        clickRow(0);
        QVERIFY(pane().startsWith("\"静夜思\""));
        clickRow(row);
        QCOMPARE(pane(), expected);
        // The third showing comes through the buttons: back from row 9 to 西安怀古 in row 8, then
        // forward to row 9 again.
        click("Button1");
        click("Button2");
        QCOMPARE(pane(), expected);
    }

    // The buttons do not wrap around: Button1 on row 0 stays on row 0, and Button2 on row 11 stays
    // on row 11. The pane is checked beside the row, since the wheel can move the row without
    // changing the pane.
    void previousAndNextStopAtTheEnds() {
        click("Button1");  // at the first entry: shows it again
        QVERIFY(pane().startsWith("\"静夜思\""));
        QCOMPARE(currentRow(), 0);
        click("Button2");
        QVERIFY(pane().startsWith("\"登鹳雀楼\""));
        QCOMPARE(currentRow(), 1);
        clickRow(kEntries - 1);
        click("Button2");  // at the last entry: shows it again
        QVERIFY(pane().startsWith("\"<b>粗体</b>\""));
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
        // With neither sign, this event must not be taken for a turn in either direction. Code
        // that asked just whether the delta is negative would move the row up here.
        wheel({0, 0});    // a gesture phase without a delta
        QCOMPARE(currentRow(), 1);
        QCOMPARE(pane(), shown);
        // The list is on row 1 while the pane still shows row 0. Button2 steps from the list's row
        // to row 2, 月下独酌; stepping from the entry shown would give 登鹳雀楼.
        click("Button2");  // the query moved with the list
        QVERIFY(pane().startsWith("\"月下独酌\""));
    }

    // The wheel moves the row wherever over the list it turns, and nothing of the list scrolls.
    void wheelOverEveryPartOfTheListMovesTheRow_data() {
        QTest::addColumn<QString>("part");
        QTest::newRow("cells") << "cells";
        QTest::newRow("column title row") << "titles";
        QTest::newRow("row indicator") << "indicator";
        QTest::newRow("vertical scroll bar") << "vertical";
        QTest::newRow("horizontal scroll bar") << "horizontal";
    }
    void wheelOverEveryPartOfTheListMovesTheRow() {
        QFETCH(QString, part);
        // The headers and scroll bars are widgets of their own, and Qt delivers a wheel event to
        // the one under the pointer. Each needs its own row: handling the event for the cells
        // alone would leave the others to scroll.
        QWidget* target = part == "cells"       ? grid()->viewport()
                          : part == "titles"    ? grid()->horizontalHeader()->viewport()
                          : part == "indicator" ? grid()->verticalHeader()->viewport()
                          : part == "vertical"  ? static_cast<QWidget*>(grid()->verticalScrollBar())
                                                : static_cast<QWidget*>(grid()->horizontalScrollBar());
        clickRow(1);
        const QString shown = pane();
        QVERIFY(grid()->horizontalScrollBar()->maximum() > 0);  // there is room to scroll sideways
        // Both positions are kept because an unhandled wheel could move the row and scroll as
        // well, or scroll sideways over the horizontal bar. The check above makes sure that an
        // unchanged value means something.
        const int hValue = grid()->horizontalScrollBar()->value();
        const int vValue = grid()->verticalScrollBar()->value();
        const QPoint at = target->rect().center();
        auto turn = [&](int delta) {
            QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(target, &e);
        };
        turn(-120);
        QCOMPARE(currentRow(), 2);
        QCOMPARE(grid()->horizontalScrollBar()->value(), hValue);
        QCOMPARE(grid()->verticalScrollBar()->value(), vValue);
        // Two turns back go from row 2 through the starting row 1 to row 0, so a wheel that merely
        // returned to where it began would not pass.
        turn(120);
        turn(120);
        QCOMPARE(currentRow(), 0);
        QCOMPARE(pane(), shown);
    }

    void copyPutsTheShownTextOnTheClipboard() {
        // Nothing has been chosen yet, so the copy is refused with a message.
        click("Button_Copy");
        QCOMPARE(capture->messages, QStringList{QStringLiteral("请选择一条信息再复制！")});
        clickRow(0);
        auto memo = child<QPlainTextEdit>(form.get(), "Memo_Info");
        memo->moveCursor(QTextCursor::End);
        // Text typed into the pane belongs to what is copied. A copy taken from the stored entry
        // instead of the pane would lack this word.
        memo->insertPlainText(" typed");
        click("Button_Copy");
        QCOMPARE(capture->messages.last(), QStringLiteral("该信息已经拷贝到剪切板."));
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("\"静夜思\"的解释:\n作者：李白\n床前明月光，疑是地上霜。\n举头望明月，低头思故乡。 typed"));
        // As text only: no HTML or rich-text forms beside it.
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{"text/plain"});
        // The pane is left with its whole text selected: the reader sees what was copied.
        const QTextCursor selection = memo->textCursor();
        QCOMPARE(selection.selectionStart(), 0);
        // The character count includes the paragraph mark that closes a document, so the last
        // position a cursor can reach is one less.
        QCOMPARE(selection.selectionEnd(), memo->document()->characterCount() - 1);
    }

    // A refresh, a search with a hit and one without each refill the list or put it back. The pane
    // must go on showing 月下独酌 although its row moves or disappears.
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
        // Root addresses are per-build settings: expected as configured.
        const QString official = ORVANTA_OFFICIAL_SITE_URL, support = ORVANTA_SUPPORT_SITE_URL;
        // Adjacent string literals join, so the version follows the tag without a separator. The
        // tag depends on the control and not on the site: Label5, Label8 and Button_Updata go to
        // the same root address with three different tags.
        QTest::newRow("banner") << "Image1" << official + "?qq=Orvanta" ORVANTA_VERSION_TEXT;
        QTest::newRow("about official") << "Label3" << official + "?qq=Orvanta" ORVANTA_VERSION_TEXT;
        QTest::newRow("footer official") << "Label9" << official + "?qq=Orvanta" ORVANTA_VERSION_TEXT;
        QTest::newRow("about support") << "Label5" << support + "?qq=Orvanta" ORVANTA_VERSION_TEXT;
        QTest::newRow("footer support") << "Label8" << support + "?qq=Marrowby" ORVANTA_VERSION_TEXT;
        QTest::newRow("upgrade") << "Button_Updata" << support + "?qq=Pelquin" ORVANTA_VERSION_TEXT;
        QTest::newRow("third site") << "Label6" << QString(ORVANTA_THIRD_SITE_URL "?qq=Orvanta" ORVANTA_VERSION_TEXT);
        QTest::newRow("fourth site") << "Label7" << QString(ORVANTA_FOURTH_SITE_URL "?qq=Orvanta" ORVANTA_VERSION_TEXT);
    }
    void linksOpenTaggedVersionedAddresses() {
        QFETCH(QString, control);
        QFETCH(QString, address);
        UrlCatcher catcher;
        QWidget* w = form->findChild<QWidget*>(control);
        QVERIFY(w);
        // These two labels are on the second tab page, which has to be in front before they can be
        // clicked as a user would.
        if (control == "Label3" || control == "Label5") child<QTabWidget>(form.get(), "PageControl1")->setCurrentIndex(1);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
        // One click must open one address; a link that answered both the press and the release
        // would give two.
        QCOMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls.first().toString(QUrl::FullyEncoded), address);
    }

    // What assistive technology reads: each control's role, name and description.
    void controlsHaveAccessibleNamesAndRoles_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        auto row = [](const char* control, QAccessible::Role role, const QString& name, const QString& description = {}) {
            QTest::newRow(control) << QString::fromLatin1(control) << int(role) << name << description;
        };
        row("TForm1", QAccessible::Window, "Orvanta " ORVANTA_VERSION_TEXT);
        row("searchkeyword", QAccessible::EditableText, "搜索关键词");
        row("DBGrid1", QAccessible::Table, "标题列表");
        row("Memo_Info", QAccessible::EditableText, "信息内容");
        row("StatusBar1", QAccessible::StatusBar, "");
        // The panels read what they show; the count panel is a notification, spoken when it changes.
        row("StatusPanel0", QAccessible::Notification, "共" + QString::number(kEntries) + "条信息", "状态栏：信息条数");
        row("StatusPanel1", QAccessible::StaticText, ORVANTA_CHAT_GROUP, "状态栏：用户交流群");
        row("Edit_SoftVer", QAccessible::EditableText, "软件版本");
        row("Button_Search", QAccessible::Button, "搜索");
        row("Button_Refresh", QAccessible::Button, "刷新");
        row("Button_Copy", QAccessible::Button, "复制");
        row("Button1", QAccessible::Button, "上一章");
        row("Button2", QAccessible::Button, "下一章");
        // A link is named by the text it shows; where it leads, which it does not show, is its
        // description. The banner shows the product and what it holds.
        const QString official = ORVANTA_OFFICIAL_SITE_URL, support = ORVANTA_SUPPORT_SITE_URL;
        row("Button_Updata", QAccessible::Button, "软件升级", support);
        row("Button_Close", QAccessible::Button, "退出");
        row("Image1", QAccessible::Link, "Orvanta 唐诗三百首 · 宋诗一百首", official);
        row("Label3", QAccessible::Link, "官方网站：" ORVANTA_OFFICIAL_SITE_NAME " " ORVANTA_OFFICIAL_SITE_HOST, official);
        row("Label9", QAccessible::Link, ORVANTA_OFFICIAL_SITE_SHORT_NAME, official);
        row("Label5", QAccessible::Link, "技术支持：" ORVANTA_SUPPORT_SITE_NAME " " ORVANTA_SUPPORT_SITE_HOST, support);
        row("Label8", QAccessible::Link, ORVANTA_SUPPORT_SITE_NAME, support);
        row("Label6", QAccessible::Link, ORVANTA_THIRD_SITE_NAME, ORVANTA_THIRD_SITE_URL);
        row("Label7", QAccessible::Link, ORVANTA_FOURTH_SITE_NAME, ORVANTA_FOURTH_SITE_URL);
        row("Label1", QAccessible::StaticText, "软件名称：Orvanta");
        row("Label2", QAccessible::StaticText, "软件版本：");
        row("Label4", QAccessible::StaticText, "联系方式：" ORVANTA_CONTACT_ADDRESS);
    }
    void controlsHaveAccessibleNamesAndRoles() {
        QFETCH(QString, control);
        QFETCH(int, role);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QWidget* widget = control == "TForm1" ? form.get() : form->findChild<QWidget*>(control);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(iface);
        QCOMPARE(int(iface->role()), role);
        QCOMPARE(iface->text(QAccessible::Name), name);
        QCOMPARE(iface->text(QAccessible::Description), description);
        // What a label is named is what it shows.
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty())
            QCOMPARE(iface->text(QAccessible::Name), label->text());
    }

    // As the user moves through the list, the cell of the row reached is the one selected, and
    // the focused one while the list has the keyboard focus: a screen reader names that cell.
    void listCellStatesFollowTheRowReached_data() {
        // The test starts every action from row 2, which gives the numbers here: one step down is
        // 3, one step up is 1. Page Down reaches the last row, 11.
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("focused");  // the list keeps the keyboard focus
        QTest::newRow("click row 1") << "click 1" << 1 << true;
        QTest::newRow("click row 6") << "click 6" << 6 << true;
        QTest::newRow("Down") << "Down" << 3 << true;
        QTest::newRow("Up") << "Up" << 1 << true;
        QTest::newRow("Page Down") << "PageDown" << kEntries - 1 << true;
        QTest::newRow("wheel") << "wheel" << 3 << true;
        // The mouse click on a button takes the keyboard focus away from the list. The cell stays
        // selected, but no cell may report itself as focused.
        QTest::newRow("下一章") << "Button2" << 3 << false;
        QTest::newRow("上一章") << "Button1" << 1 << false;
    }
    void listCellStatesFollowTheRowReached() {
        QFETCH(QString, action);
        QFETCH(int, row);
        QFETCH(bool, focused);
        // A widget has the keyboard focus only while its window is active, so without this wait
        // the focused state could be missing for reasons outside the list.
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        clickRow(2);
        if (action.startsWith("click")) {
            // Skips the six characters of "click " and reads the rest, so "click 6" clicks row 6.
            clickRow(action.mid(6).toInt());
        } else if (action.startsWith("Button")) {
            click(action.toLatin1().constData());
        } else if (action == "wheel") {
            QWheelEvent wheel(QPointF(5, 5), grid()->viewport()->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120),
                              Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid()->viewport(), &wheel);
        } else {
            QTest::keyClick(grid(), action == "Down" ? Qt::Key_Down : action == "Up" ? Qt::Key_Up : Qt::Key_PageDown);
        }
        QCOMPARE(currentRow(), row);
        // The accessible table has the titles as its column 0, although they are column 1 of the
        // model, because the hidden columns are not counted.
        QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(grid())->tableInterface();
        QList<int> selected, focus;
        for (int r = 0; r < kEntries; ++r) {
            const QAccessible::State state = table->cellAt(r, 0)->state();
            QVERIFY(state.focusable && state.selectable);
            if (state.selected) selected << r;
            if (state.focused) focus << r;
        }
        // Collecting the rows from the whole table and comparing the lists catches a cell left
        // selected on row 2 as well as a missing one on the new row.
        QCOMPARE(selected, QList<int>{row});
        QCOMPARE(focus, focused ? QList<int>{row} : QList<int>{});
        QCOMPARE(table->cellAt(row, 0)->text(QAccessible::Name), kAllTitles.at(row));
    }

    // The status panels read what they show, as name and as text, after every message.
    void statusPanelsReadWhatTheyShow_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("message");
        QTest::newRow("search") << "月" << "关于月的信息,共搜索到1条";
        QTest::newRow("no hits") << "不存在的词" << "关于不存在的词的信息,共搜索到0条";
        QTest::newRow("refresh") << "" << "共" + QString::number(kEntries) + "条信息";
    }
    void statusPanelsReadWhatTheyShow() {
        QFETCH(QString, keyword);
        QFETCH(QString, message);
        // An empty keyword stands for the refresh row of the table; searching for it would just
        // show a message and leave the status line alone.
        if (keyword.isEmpty()) click("Button_Refresh");
        else search(keyword);
        const QStringList shown{message, ORVANTA_CHAT_GROUP};
        const char* panels[] = {"StatusPanel0", "StatusPanel1"};
        for (int i = 0; i < 2; ++i) {
            QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(child<QLabel>(form.get(), panels[i]));
            QCOMPARE(panel->text(QAccessible::Name), shown[i]);
            QAccessibleTextInterface* text = panel->textInterface();
            QVERIFY(text);
            QCOMPARE(text->text(0, text->characterCount()), shown[i]);
        }
    }

    // A title holding markup is text wherever it reaches the screen: the list (no tooltip, where
    // Qt would render it as rich text and load what it names), the pane, the accessible cell and
    // the status line.
    void markupInATitleIsShownAsTyped() {
        const int row = kEntries - 1;
        const QString title = QStringLiteral("<b>粗体</b>");
        QCOMPARE(listedTitles().at(row), title);
        grid()->scrollTo(grid()->model()->index(row, 1));
        const QPoint at = grid()->visualRect(grid()->model()->index(row, 1)).center();
        // This is the event Qt sends when the pointer rests on a widget. Sending it directly tests
        // the tooltip without moving the pointer or waiting.
        QHelpEvent hover(QEvent::ToolTip, at, grid()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(grid()->viewport(), &hover);
        QVERIFY(!QToolTip::isVisible());
        QVERIFY(QToolTip::text().isEmpty());
        QVERIFY(!grid()->model()->index(row, 1).data(Qt::ToolTipRole).isValid());
        clickRow(row);
        QCOMPARE(pane(), "\"" + title + "\"的解释:\n作者：test\n<i>斜体</i>");
        QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(grid())->tableInterface();
        QCOMPARE(table->cellAt(row, 0)->text(QAccessible::Name), title);
        search("<b>");
        QCOMPARE(statusText(form.get()), QStringLiteral("关于<b>的信息,共搜索到1条"));
        QCOMPARE(listedTitles(), QStringList{title});
    }

    // The reader pane does not take Tab: it moves on along the tab order, as in the designed memo.
    void tabLeavesTheReaderPane_data() {
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QString>("reached");
        QTest::newRow("Tab") << false << "Button1";
        QTest::newRow("Shift+Tab") << true << "searchkeyword";
    }
    void tabLeavesTheReaderPane() {
        QFETCH(bool, backwards);
        QFETCH(QString, reached);
        clickRow(0);
        auto* memo = child<QPlainTextEdit>(form.get(), "Memo_Info");
        const QString shown = memo->toPlainText();
        memo->setFocus();
        // The focus may arrive a moment after it is asked for, so this waits for it instead of
        // checking once.
        QTRY_VERIFY(memo->hasFocus());
        QTest::keyClick(memo, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), reached);
        // A pane that took the key would hold a tab character now. The copy below confirms through
        // the clipboard that the text is untouched.
        QCOMPARE(memo->toPlainText(), shown);
        click("Button_Copy");
        QCOMPARE(QGuiApplication::clipboard()->text(), shown);
    }

    // The list with the keyboard, real key events sent where the focus is: Tab and Shift+Tab go
    // from row to row and on along the tab order past either end, never round; Ctrl+Tab and
    // Ctrl+Shift+Tab leave from any row; Enter, keypad Enter and Space on a row show its entry as
    // a click does. "tabs" names the page control's tab bar, the control before the list.
    void keyboardMovesThroughAndOutOfTheList_data() {
        QTest::addColumn<int>("row");  // the current row when the key is pressed
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("reached");  // where the focus is afterwards
        QTest::addColumn<int>("rowAfter");
        QTest::addColumn<bool>("shows");       // the row's entry is in the reader
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier, control = Qt::ControlModifier;
        const int last = kEntries - 1;
        QTest::newRow("Tab in the middle moves down") << 5 << int(Qt::Key_Tab) << none << "DBGrid1" << 6 << false;
        QTest::newRow("Tab on the last row goes on to 复制") << last << int(Qt::Key_Tab) << none << "Button_Copy" << last << false;
        QTest::newRow("Shift+Tab in the middle moves up") << 5 << int(Qt::Key_Backtab) << shift << "DBGrid1" << 4 << false;
        QTest::newRow("Shift+Tab on the first row goes back to the tabs") << 0 << int(Qt::Key_Backtab) << shift << "tabs" << 0 << false;
        QTest::newRow("Ctrl+Tab leaves from the middle") << 5 << int(Qt::Key_Tab) << control << "Button_Copy" << 5 << false;
        QTest::newRow("Ctrl+Shift+Tab leaves from the middle") << 5 << int(Qt::Key_Backtab) << (control | shift) << "tabs" << 5 << false;
        QTest::newRow("Enter shows the third entry") << 2 << int(Qt::Key_Return) << none << "DBGrid1" << 2 << true;
        QTest::newRow("keypad Enter shows it") << 2 << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "DBGrid1" << 2 << true;
        QTest::newRow("Space shows it") << 6 << int(Qt::Key_Space) << none << "DBGrid1" << 6 << true;
        QTest::newRow("Down moves without showing") << 2 << int(Qt::Key_Down) << none << "DBGrid1" << 3 << false;
    }
    void keyboardMovesThroughAndOutOfTheList() {
        QFETCH(int, row);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, reached);
        QFETCH(int, rowAfter);
        QFETCH(bool, shows);
        grid()->setFocus();
        QTRY_VERIFY(grid()->hasFocus());
        grid()->setCurrentIndex(grid()->model()->index(row, 1));
        QVERIFY(pane().isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QCOMPARE(qobject_cast<QTabBar*>(focus) ? QStringLiteral("tabs") : focus->objectName(), reached);
        QCOMPARE(currentRow(), rowAfter);
        if (shows) QVERIFY2(pane().startsWith("\"" + kAllTitles[row] + "\""), qPrintable(pane()));
        else QVERIFY(pane().isEmpty());
        QVERIFY(capture->messages.isEmpty());
    }

    // The whole tab order from the keyword box, as laid out, and the links after the designed
    // controls: into the list at its current row, through every row, and out at the last one to
    // 复制; back again with Shift+Tab.
    void tabOrderRunsThroughTheListOnce() {
        keyword()->setFocus();
        QTRY_VERIFY(keyword()->hasFocus());
        QStringList forward;
        for (int i = 0; i < 12 + kEntries + 4; ++i) {
            QWidget* focus = QApplication::focusWidget();
            forward << (qobject_cast<QTabBar*>(focus) ? QStringLiteral("tabs") : focus->objectName());
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QStringList expected = {"searchkeyword", "Memo_Info", "Button1", "Button2", "Button_Close", "Button_Updata",
                                "Image1", "Label8", "Label6", "Label7", "Label9", "tabs"};
        for (int r = 0; r < kEntries; ++r) expected << "DBGrid1";
        expected << "Button_Copy" << "Button_Refresh" << "Button_Search" << "searchkeyword";
        QCOMPARE(forward, expected);
        QCOMPARE(currentRow(), kEntries - 1);
        // Back from 复制: into the list at its current row, the last, and up through it.
        child<QPushButton>(form.get(), "Button_Copy")->setFocus();
        QTRY_VERIFY(child<QPushButton>(form.get(), "Button_Copy")->hasFocus());
        for (int i = 0; i < kEntries; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(grid()));
        QCOMPARE(currentRow(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(qobject_cast<QTabBar*>(QApplication::focusWidget()));
    }

    // At start the focus is on the pages' tabs, first in the tab order. On the about page Tab goes
    // from the tabs to the version field, its two links, and on to the buttons and the footer's
    // links; Shift+Tab from the tabs goes back to the last link.
    void aboutPageTabOrderReachesItsLinks() {
        QVERIFY(qobject_cast<QTabBar*>(QApplication::focusWidget()));
        child<QTabWidget>(form.get(), "PageControl1")->setCurrentIndex(1);
        QStringList forward;
        for (int i = 0; i < 10; ++i) {
            QWidget* focus = QApplication::focusWidget();
            forward << (qobject_cast<QTabBar*>(focus) ? QStringLiteral("tabs") : focus->objectName());
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        QCOMPARE(forward, (QStringList{"tabs", "Edit_SoftVer", "Label3", "Label5", "Button_Close", "Button_Updata",
                                       "Image1", "Label8", "Label6", "Label7"}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(qobject_cast<QTabBar*>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Label9"));
    }

    // A link with the focus opens its address once for Enter (as it goes down) and once for Space
    // (as it comes up), however long either is held; other keys open nothing.
    void keysOpenAFocusedLinkOnce_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<int>("opened");
        QTest::newRow("banner, Enter") << "Image1" << int(Qt::Key_Return) << 0 << 1;
        QTest::newRow("Label8, keypad Enter") << "Label8" << int(Qt::Key_Enter) << 0 << 1;
        QTest::newRow("Label9, Enter held") << "Label9" << int(Qt::Key_Return) << 5 << 1;
        QTest::newRow("Label6, Space") << "Label6" << int(Qt::Key_Space) << 0 << 1;
        QTest::newRow("Label7, Space held") << "Label7" << int(Qt::Key_Space) << 5 << 1;
        QTest::newRow("Label3, Enter") << "Label3" << int(Qt::Key_Return) << 0 << 1;
        QTest::newRow("Label5, Space") << "Label5" << int(Qt::Key_Space) << 0 << 1;
        QTest::newRow("Label9, a letter") << "Label9" << int(Qt::Key_A) << 0 << 0;
    }
    void keysOpenAFocusedLinkOnce() {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(int, repeats);
        QFETCH(int, opened);
        UrlCatcher catcher;
        if (control == "Label3" || control == "Label5") child<QTabWidget>(form.get(), "PageControl1")->setCurrentIndex(1);
        QWidget* link = form->findChild<QWidget*>(control);
        link->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(link->hasFocus());
        const auto modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::sendKeyEvent(QTest::Press, link, Qt::Key(key), QString(), modifiers);
        for (int i = 0; i < repeats; ++i) {
            QKeyEvent repeat(QEvent::KeyPress, key, modifiers, QString(), true);
            QCoreApplication::sendEvent(link, &repeat);
        }
        if (key == Qt::Key_Space) QCOMPARE(catcher.urls.size(), 0);  // not before it comes up
        QTest::sendKeyEvent(QTest::Release, link, Qt::Key(key), QString(), modifiers);
        QCOMPARE(catcher.urls.size(), opened);
    }

    // A focused link shows a dotted frame in its text's colour, as Windows marks the focus; without
    // the focus there is none.
    void aFocusedLinkShowsItsFocus() {
        auto* link = child<QLabel>(form.get(), "Label8");
        const QColor ink = link->palette().color(link->foregroundRole());
        const auto inkOnTheBorder = [&] {
            const QImage image = link->grab().toImage();
            int count = 0;
            for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, 0).rgb() == ink.rgb();
            return count;
        };
        QCOMPARE(inkOnTheBorder(), 0);
        link->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(link->hasFocus());
        QVERIFY2(inkOnTheBorder() >= link->width() / 2 - 1, qPrintable(QString::number(inkOnTheBorder())));
    }

    // Enter and keypad Enter press the focused button as a click does; in the keyword box Enter
    // starts nothing.
    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        QTest::newRow("复制, Enter") << "Button_Copy" << int(Qt::Key_Return);
        QTest::newRow("复制, keypad Enter") << "Button_Copy" << int(Qt::Key_Enter);
        QTest::newRow("搜索, Enter") << "Button_Search" << int(Qt::Key_Return);
        QTest::newRow("下一章, Enter") << "Button2" << int(Qt::Key_Return);
        QTest::newRow("退出, Enter") << "Button_Close" << int(Qt::Key_Return);
        QTest::newRow("in the keyword box, Enter") << "searchkeyword" << int(Qt::Key_Return);
    }
    void enterPressesTheFocusedButton() {
        QFETCH(QString, button);
        QFETCH(int, key);
        clickRow(2);
        keyword()->setText(QStringLiteral("月"));
        QWidget* target = form->findChild<QWidget*>(button);
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QGuiApplication::clipboard()->clear();
        const QString status = statusText(form.get());
        QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        if (button == "Button_Copy") {
            QCOMPARE(QGuiApplication::clipboard()->text(), pane());
            QCOMPARE(capture->messages, QStringList{QStringLiteral("该信息已经拷贝到剪切板.")});
        } else if (button == "Button_Search") {
            QCOMPARE(statusText(form.get()), QStringLiteral("关于月的信息,共搜索到1条"));
        } else if (button == "Button2") {
            QCOMPARE(currentRow(), 3);
            QVERIFY(pane().startsWith("\"" + kAllTitles[3] + "\""));
        } else if (button == "Button_Close") {
            QTRY_VERIFY(!form->isVisible());
        } else {
            QCOMPARE(statusText(form.get()), status);  // no search ran
            QCOMPARE(keyword()->text(), QStringLiteral("月"));
            QVERIFY(capture->messages.isEmpty());
        }
    }

    // A held key, as the keyboard repeats it: Enter presses the focused button on every key-down,
    // as Windows' dialog keys do; Space presses once, as it comes up.
    void aHeldKeyPressesAsWindowsDoes_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<int>("rowAfter");
        QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << 1;
        QTest::newRow("Enter held, four repeats") << int(Qt::Key_Return) << 4 << 5;
        QTest::newRow("keypad Enter held") << int(Qt::Key_Enter) << 2 << 3;
        QTest::newRow("Space") << int(Qt::Key_Space) << 0 << 1;
        QTest::newRow("Space held, four repeats") << int(Qt::Key_Space) << 4 << 1;
    }
    void aHeldKeyPressesAsWindowsDoes() {
        QFETCH(int, key);
        QFETCH(int, repeats);
        QFETCH(int, rowAfter);
        clickRow(0);
        auto* next = child<QPushButton>(form.get(), "Button2");
        next->setFocus();
        QTRY_VERIFY(next->hasFocus());
        const auto modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
        QTest::sendKeyEvent(QTest::Press, next, Qt::Key(key), text, modifiers);
        for (int i = 0; i < repeats; ++i) {
            QKeyEvent repeat(QEvent::KeyPress, key, modifiers, text, true);
            QCoreApplication::sendEvent(next, &repeat);
        }
        QTest::sendKeyEvent(QTest::Release, next, Qt::Key(key), text, modifiers);
        QCOMPARE(currentRow(), rowAfter);
        QVERIFY(pane().startsWith("\"" + kAllTitles[rowAfter] + "\""));
    }

    // The reader pane's menu and keys agree: what the menu offers to undo, Ctrl+Z undoes.
    void typingInTheReaderCanBeUndone() {
        clickRow(1);
        auto* memo = child<QPlainTextEdit>(form.get(), "Memo_Info");
        const QString shown = memo->toPlainText();
        memo->setFocus();
        QTRY_VERIFY(memo->hasFocus());
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, "abc");
        QCOMPARE(memo->toPlainText(), shown + "abc");
        QVERIFY(memo->document()->isUndoAvailable());
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(memo->toPlainText(), shown);
        QTest::keyClick(memo, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(memo->toPlainText(), shown + "abc");
    }

    // The reader pane's menu greys what it cannot do: right after an entry is shown there is
    // nothing to undo or redo, and nothing selected to cut or copy; select-all can be done.
    void theReadersMenuGreysWhatItCannotDo() {
        clickRow(1);
        auto* memo = child<QPlainTextEdit>(form.get(), "Memo_Info");
        QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);  // nothing to undo: the text stays
        QVERIFY(pane().startsWith("\"登鹳雀楼\""));
        // The darkest pixel of an item's row: its text.
        const auto inkOf = [](QMenu* menu, QAction* action) {
            const QImage image = menu->grab(menu->actionGeometry(action)).toImage();
            int darkest = 255 * 3;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    darkest = std::min(darkest, c.red() + c.green() + c.blue());
                }
            return darkest;
        };
        QStringList disabled, enabled;
        int disabledInk = 0, enabledInk = 255 * 3;
        QTimer::singleShot(100, [&] {
            QMenu* menu = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) menu = m;
            if (!menu) return;
            for (QAction* action : menu->actions()) {
                if (action->isSeparator()) continue;
                const QString text = action->text().remove('&').section('(', 0, 0).trimmed();
                if (action->isEnabled()) {
                    enabled << text;
                    enabledInk = std::min(enabledInk, inkOf(menu, action));
                } else {
                    disabled << text;
                    disabledInk = std::max(disabledInk, inkOf(menu, action));
                }
            }
            menu->close();
        });
        const QPoint at = memo->viewport()->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, memo->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(memo->viewport(), &event);
        QTRY_VERIFY(!enabled.isEmpty());  // the menu pops up and is read
        QVERIFY2(disabled.size() >= 3 && !enabled.isEmpty(), qPrintable(disabled.join(",") + " / " + enabled.join(",")));
        // Drawn lighter than any item that can be done, not in the pane's own black.
        QVERIFY2(disabledInk > enabledInk + 150, qPrintable(QString("disabled %1, enabled %2").arg(disabledInk).arg(enabledInk)));
    }

    // The reader's lines are one pitch apart, also one with a character the pane's face lacks and
    // another face draws (娿 峣 崄 箓 𡵓: on Linux Noto Serif CJK, whose lines are taller), and each
    // line's text sits on the baseline of a line of the pane's face. The pane's font is the designed one.
    void readerLinesKeepOnePitch() {
        auto* memo = child<QPlainTextEdit>(form.get(), "Memo_Info");
        QCOMPARE(memo->document()->defaultFont().pixelSize(), 19);
        memo->setPlainText(QStringLiteral("白日依山尽\n娿峣崄箓𡵓\n黄河入海流\n欲穷千里目\n更上一层楼"));
        // Where the pane draws each block: below the ones before it, by their heights.
        QAbstractTextDocumentLayout* layout = memo->document()->documentLayout();
        QStringList tops, baselines;
        qreal top = 0;
        for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
            const QRectF rect = layout->blockBoundingRect(block);
            const QTextLine line = block.layout()->lineAt(0);
            tops << QString::number(top, 'f', 2);
            baselines << QString::number(top + line.y() + line.ascent(), 'f', 2);
            top += rect.height();
        }
        QStringList evenTops, evenBaselines;
        const qreal step = tops[1].toDouble() - tops[0].toDouble();
        for (int i = 0; i < tops.size(); ++i) {
            evenTops << QString::number(tops[0].toDouble() + i * step, 'f', 2);
            evenBaselines << QString::number(baselines[0].toDouble() + i * step, 'f', 2);
        }
        QCOMPARE(tops, evenTops);
        QCOMPARE(baselines, evenBaselines);
    }

    // The current row is highlighted only while the list has the focus, and the reader's
    // selection (复制 selects all) only while the reader has it; the pixels say so.
    void highlightsFollowTheFocus() {
        clickRow(3);
        QTRY_VERIFY(grid()->hasFocus());
        const QRect cell = grid()->visualRect(grid()->model()->index(3, 1));
        const QPoint inside(std::min(cell.right(), grid()->viewport()->width()) - 10, cell.center().y());  // right of the text
        const auto gridPixel = [&] { return grid()->viewport()->grab().toImage().pixelColor(inside * grid()->devicePixelRatioF()); };
        const QColor focused = gridPixel();
        auto* memo = child<QPlainTextEdit>(form.get(), "Memo_Info");
        memo->setFocus();
        QTRY_VERIFY(memo->hasFocus());
        const QColor unfocused = gridPixel();
        // The style shades the highlight a little; one unit of each channel either way.
        const auto near = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
        };
        QVERIFY2(near(focused, grid()->palette().color(QPalette::Active, QPalette::Highlight)), qPrintable(focused.name()));
        QVERIFY2(near(unfocused, grid()->palette().color(QPalette::Active, QPalette::Base)), qPrintable(unfocused.name()));

        memo->selectAll();
        const QColor selection(0x3d, 0x5a, 0x99);  // the skin's selection colour
        const auto memoPixelsOfSelection = [&] {
            const QImage image = memo->viewport()->grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y).rgb() == selection.rgb();
            return count;
        };
        QVERIFY(memoPixelsOfSelection() > 100);
        keyword()->setFocus();
        QTRY_VERIFY(keyword()->hasFocus());
        QCOMPARE(memoPixelsOfSelection(), 0);
        QVERIFY(memo->textCursor().hasSelection());  // hidden, not lost
    }

    // A double click on the banner or a link label opens its address once: the second press is
    // a double click, not a second click (as on Windows).
    void doubleClickOpensALinkOnce_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("Label9") << "Label9";
        QTest::newRow("banner") << "Image1";
        QTest::newRow("Label8") << "Label8";
    }
    void doubleClickOpensALinkOnce() {
        QFETCH(QString, control);
        UrlCatcher catcher;
        QWidget* link = form->findChild<QWidget*>(control);
        // What the window system delivers for a double click: press, release, double click, release.
        const QPoint at = link->rect().center();
        QTest::mousePress(link, Qt::LeftButton, {}, at);
        QTest::mouseRelease(link, Qt::LeftButton, {}, at);
        QMouseEvent second(QEvent::MouseButtonDblClick, at, link->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(link, &second);
        QTest::mouseRelease(link, Qt::LeftButton, {}, at);
        QTest::qWait(50);
        QCOMPARE(catcher.urls.size(), 1);
        QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center(), 400);  // a click after it still opens
        QTRY_COMPARE(catcher.urls.size(), 2);
    }

    // A link's press action (and the upgrade button's) opens the address a click opens.
    void linkPressActionOpensTheSameAddress_data() { linksOpenTaggedVersionedAddresses_data(); }
    void linkPressActionOpensTheSameAddress() {
        QFETCH(QString, control);
        QFETCH(QString, address);
        UrlCatcher catcher;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(form->findChild<QWidget*>(control));
        QVERIFY(iface && iface->actionInterface());
        // The action is checked by name first, so that a control without it fails here instead of
        // at the wait for an address.
        QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(catcher.urls.size(), 1);  // a button's press is an animated click, a moment later
        QCOMPARE(catcher.urls.first().toString(QUrl::FullyEncoded), address);
    }

    // The list tells only what it shows: the row indicator and the titles, not the hidden
    // number and body columns.
    void listExposesOnlyWhatItShows() {
        clickRow(1);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(grid());
        QVERIFY(iface && iface->tableInterface());
        QAccessibleTableInterface* table = iface->tableInterface();
        QCOMPARE(table->columnCount(), 1);
        QCOMPARE(table->rowCount(), kEntries);
        QCOMPARE(table->columnDescription(0), QStringLiteral("标题"));
        QCOMPARE(table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("静夜思"));
        QCOMPARE(table->selectedRows(), QList<int>{1});
        QCOMPARE(iface->childCount(), 1 + kEntries * 2);  // the title row, then indicator and title per row
        QStringList read;
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface* child = iface->child(i);
            QVERIFY(child);
            QCOMPARE(iface->indexOfChild(child), i);
            read << child->text(QAccessible::Name);
        }
        // Each row header read as its row's number, never as the glyph the current one shows.
        QCOMPARE(read.mid(0, 5), (QStringList{"标题", "1", "静夜思", "2", "登鹳雀楼"}));
        for (const QString& text : read) QVERIFY2(!text.contains("作者") && !text.contains("编号"), qPrintable(text));
    }

    // The current row is marked by a small triangle the row header paints, pointing right and
    // centred on the row: its dark pixels per column shrink from left to right. No other row is marked, and no font is
    // involved: the header has no text to draw.
    void rowIndicatorIsAPaintedTriangle() {
        clickRow(2);
        QHeaderView* header = grid()->verticalHeader();
        const QImage image = header->grab().toImage();
        // Counts the dark pixels in each column of the image within one row and leaves out columns
        // without any, so an unmarked row gives an empty list. One pixel is skipped on every side
        // to keep the cell borders out. Header positions are used as image pixels, which holds at
        // a device pixel ratio of 1.
        const auto darkPerColumn = [&](int row) {
            const int top = header->sectionViewportPosition(row), height = header->sectionSize(row);
            QList<int> counts;
            for (int x = 1; x < image.width() - 1; ++x) {
                int dark = 0;
                for (int y = top + 1; y < top + height - 1; ++y) dark += qGray(image.pixel(x, y)) < 100;
                if (dark) counts << dark;
            }
            return counts;
        };
        const QList<int> marked = darkPerColumn(2);
        // At least three columns, the first at least five pixels high: enough to tell a triangle
        // from a line or a speck before its shape is checked.
        QVERIFY2(marked.size() >= 3 && marked.first() >= 5, qPrintable(QDebug::toString(marked)));
        // Its middle (the middle of its dark rows) is within a pixel of its row's middle.
        const int top = header->sectionViewportPosition(2), height = header->sectionSize(2);
        int firstDark = -1, lastDark = -1;
        for (int y = top; y < top + height; ++y)
            for (int x = 1; x < image.width() - 1; ++x)
                if (qGray(image.pixel(x, y)) < 100) {
                    // The rows are scanned from the top, so the first hit fixes the upper end and
                    // the latest one the lower end; -1 means that none has been found yet.
                    if (firstDark < 0) firstDark = y;
                    lastDark = y;
                }
        QVERIFY2(qAbs((firstDark + lastDark) / 2.0 - (top + (height - 1) / 2.0)) <= 1.0,
                 qPrintable(QStringLiteral("triangle rows %1-%2, row %3-%4").arg(firstDark).arg(lastDark).arg(top).arg(top + height - 1)));
        // Each column must be strictly shorter than the one to its left. Two equal neighbours, as
        // in a bar or a square, fail.
        for (int i = 1; i < marked.size(); ++i) QVERIFY2(marked[i] < marked[i - 1], qPrintable(QDebug::toString(marked)));
        for (int row : {0, 1, 3}) QCOMPARE(darkPerColumn(row), QList<int>());
        // The model gives no header text for any row, so the triangle cannot be a character drawn
        // from it, even though the accessible indicator reads ▶.
        for (int row = 0; row < kEntries; ++row) QVERIFY(grid()->model()->headerData(row, Qt::Vertical).toString().isEmpty());
    }

    // The column title is drawn the same with or without a current row: regular weight, as the
    // layout sets it, and left-aligned.
    void columnTitleLooksTheSameWithARowSelected() {
        QHeaderView* header = grid()->horizontalHeader();
        // Clears the current row as well as the selection, so that the first picture shows the
        // header with neither.
        grid()->selectionModel()->clear();
        const QImage plain = header->grab().toImage();
        clickRow(1);
        // Makes sure that the row is really selected. Qt's headers can draw the title of a
        // selected section in bold, and without a selection the two pictures would match for no
        // reason.
        QVERIFY(grid()->selectionModel()->isRowSelected(1, {}));
        const QImage selected = header->grab().toImage();
        QCOMPARE(selected, plain);
        QVERIFY(!header->font().bold());
        // The title's first dark pixel lies within a few pixels of the section's left edge.
        const int left = header->sectionViewportPosition(1), width = header->sectionSize(1);
        int first = -1;
        // Goes column by column from the section's left edge and stops at the first dark pixel, so
        // first is the gap before the title. It stays -1 if nothing is drawn, which the check
        // below rejects.
        for (int x = left; x < left + width && first < 0; ++x)
            for (int y = 2; y < selected.height() - 2 && first < 0; ++y)
                if (qGray(selected.pixel(x, y)) < 100) first = x - left;
        QVERIFY2(first >= 0 && first <= 6, qPrintable(QString::number(first)));
    }

    void linksCarryWhateverTheVersionFieldHolds_data() {
        QTest::addColumn<QString>("version");
        // # starts a fragment, & separates parameters, = splits a name from its value, and + is
        // often read as a blank. Put into the address unescaped, they would change or cut short
        // the value.
        QTest::newRow("edited") << "2.0 测试#&=+";
        QTest::newRow("empty") << "";
    }
    void linksCarryWhateverTheVersionFieldHolds() {
        QFETCH(QString, version);
        UrlCatcher catcher;
        // The address has to be put together from the field when the button is clicked: this text
        // was not there when the window was made.
        child<QLineEdit>(form.get(), "Edit_SoftVer")->setText(version);
        click("Button_Updata");
        QCOMPARE(catcher.urls.size(), 1);
        const QUrl url = catcher.urls.first();
        QCOMPARE(url.host(), QUrl(ORVANTA_SUPPORT_SITE_URL).host());
        // An unescaped & would split the version into a second parameter, and an unescaped # would
        // move its rest into the fragment checked below. With an empty field the value must be
        // Pelquin alone.
        QCOMPARE(QUrlQuery(url).queryItems(QUrl::FullyDecoded).size(), 1);
        QCOMPARE(QUrlQuery(url).queryItemValue("qq", QUrl::FullyDecoded), "Pelquin" + version);
        QVERIFY(url.fragment().isEmpty());
    }
};

// Both Q_OBJECT classes are defined in this source file and not in a header, so moc's output for
// them is included after them; without it their signals, slots and test functions would have no
// meta-object.
ORVANTA_WINDOW_TEST_MAIN(WindowBehaviourTest)
#include "window_behaviour_test.moc"
