// Start-up, the working copy, failed starts, the default exception handler and the layout.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

#include "shell/mapped_copy.h"
#include "shell/res.h"
#include "shell/single_instance.h"
#include "store/entry_statements.h"
#include "store/query.h"

#include <QProcess>
#include <QResource>
#include <QTemporaryFile>
#include <future>
#include "orvanta_settings.h"
#include "window_test_support.h"

#if !defined(Q_OS_WIN)
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if !defined(Q_OS_WIN)
namespace {

// What a text looks like to the reader: the faces Qt draws its glyphs in, in this font, and
// whether any character has no glyph at all.
struct Faces {
    QSet<QString> families;
    bool missingGlyph = false;
};
Faces facesDrawing(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {
    }
    layout.endLayout();
    Faces faces;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        faces.families << run.rawFont().familyName();
        faces.missingGlyph = faces.missingGlyph || run.glyphIndexes().contains(0);
    }
    return faces;
}

}  // namespace
#endif

namespace {

// Starts instance_lock_holder (beside the test) on `folder` with `options`; true once it holds the
// lock as the first start, with its process id (another than this one's) in *pid.
bool startLockHolder(QProcess& holder, const QString& folder, const QStringList& options, qint64* pid) {
    holder.start(QCoreApplication::applicationDirPath() + "/instance_lock_holder", QStringList{folder} + options);
    if (!holder.waitForStarted() || !holder.waitForReadyRead(10000)) return false;
    const QList<QByteArray> said = holder.readLine().trimmed().split(' ');
    *pid = said.value(1).toLongLong();
    return said.value(0) == "first" && *pid > 0 && *pid != QCoreApplication::applicationPid();
}

}  // namespace

class WindowLifecycleTest : public QObject {
    Q_OBJECT

private:
    // The collection file the build embedded, read from disk, not through the program.
    static QByteArray collectionBytes() {
        QFile file(QStringLiteral(ORVANTA_COLLECTION_FILE));
        if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", ORVANTA_COLLECTION_FILE);
        return file.readAll();
    }

private slots:
    void startsWithVersionCountAndFirstPage() {
        TestDataFolder folder;
        MessageCapture capture;
        TForm1 form;
        QCOMPARE(Form1, &form);
        QCOMPARE(form.windowTitle(), QStringLiteral("Orvanta " ORVANTA_VERSION_TEXT));
#if defined(ORVANTA_COLLECTION_ENTRIES)
        const int entries = ORVANTA_COLLECTION_ENTRIES;  // poems in fortunes-zh's tang300 and song100
        QVERIFY(entries > 300);
#else
        // A collection of one's own (ORVANTA_COLLECTION): its size is known only from the list.
        const int entries = child<QTableView>(&form, "DBGrid1")->model()->rowCount();
#endif
        QCOMPARE(statusText(&form), "共" + QString::number(entries) + "条信息");
        QCOMPARE(child<QTabWidget>(&form, "PageControl1")->currentIndex(), 0);
        QCOMPARE(child<QLineEdit>(&form, "searchkeyword")->text(), QStringLiteral("请输入搜索关键词"));
        QVERIFY(child<QPlainTextEdit>(&form, "Memo_Info")->toPlainText().isEmpty());
        QCOMPARE(child<QTableView>(&form, "DBGrid1")->model()->rowCount(), entries);
        QVERIFY(capture.messages.isEmpty());
    }

    // On the shipped collection, a keyword finds exactly what it spells: a simplified character
    // not its traditional look-alike, a full-width ％ or ＿ no wildcard; a traditional keyword
    // finds its simplified title. The pinyin keywords are the README's examples.
    void shippedCollectionSearchFindsWhatWasTyped_data() {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("干") << "干" << QStringList{"长干行", "长干行·其一", "长干行·其二"};
        QTest::newRow("乾") << "乾" << QStringList{"至德二载,甫自京金光门出,间道归凤翔,乾元初从左拾遗移华州掾,与亲故别,因出此门,有悲往事"};
        QTest::newRow("黄鹤楼") << "黄鹤楼" << QStringList{"黄鹤楼"};
        QTest::newRow("黃鶴樓") << "黃鶴樓" << QStringList{"黄鹤楼"};
        QTest::newRow("％") << "％" << QStringList();
        QTest::newRow("＿") << "＿" << QStringList();
        for (const char* pinyin : {"hhl", "huanghelou", "huanghel"}) QTest::newRow(pinyin) << pinyin << QStringList{"黄鹤楼"};
        QTest::newRow("chang'an") << "chang'an" << QStringList{"长安遇冯著"};
        QTest::newRow("chang‘an") << "chang‘an" << QStringList{"长安遇冯著"};
        QTest::newRow("Huáng hè lóu") << "Huáng hè lóu" << QStringList{"黄鹤楼"};
        QTest::newRow("月xdz") << "月xdz" << QStringList{"月下独酌"};
        // A reading of six letters before the next character; readings only one of today's
        // dictionaries gives (将 qiang).
        QTest::newRow("zhuangzuo") << "zhuangzuo" << QStringList{"积雨辋川庄作"};
        QTest::newRow("qiangjinjiu") << "qiangjinjiu" << QStringList{"将进酒"};
        QTest::newRow("qjj") << "qjj" << QStringList{"将进酒", "病起荆江亭即事"};
    }
    void shippedCollectionSearchFindsWhatWasTyped() {
        QFETCH(QString, keyword);
        QFETCH(QStringList, titles);
        TestDataFolder folder;
        MessageCapture capture;
        TForm1 form;
        child<QLineEdit>(&form, "searchkeyword")->setText(keyword);
        QTest::mouseClick(child<QPushButton>(&form, "Button_Search"), Qt::LeftButton);
        QCOMPARE(statusText(&form), "关于" + keyword + "的信息,共搜索到" + QString::number(titles.size()) + "条");
        if (titles.isEmpty()) {
            QCOMPARE(capture.messages, QStringList{QStringLiteral("对不起没有找到相关信息！请重新输入关键词")});
            return;
        }
        QVERIFY(capture.messages.isEmpty());
        auto* model = child<QTableView>(&form, "DBGrid1")->model();
        QStringList listed;
        for (int r = 0; r < model->rowCount(); ++r) listed << model->index(r, 1).data().toString();
        QCOMPARE(listed, titles);
    }

    // What the start prepares on its own thread is what the first searches use: neither the
    // first search of characters nor the first of letters folds or sums up the titles itself.
    void firstSearchesUseWhatTheStartPrepared() {
        using orvanta::store::Connection;
        TestDataFolder folder;
        MessageCapture capture;
        TForm1 form;
        const uint64_t foldedBefore = Connection::ColumnsFoldedBySearches();
        const uint64_t summedBefore = Connection::ColumnsSummedUpBySearches();
        for (const QString& keyword : {QStringLiteral("月"), QStringLiteral("hhl")}) {
            child<QLineEdit>(&form, "searchkeyword")->setText(keyword);
            QTest::mouseClick(child<QPushButton>(&form, "Button_Search"), Qt::LeftButton);
            QVERIFY2(statusText(&form).startsWith("关于" + keyword), qPrintable(statusText(&form)));
        }
        QCOMPARE(Connection::ColumnsFoldedBySearches(), foldedBefore);
        QCOMPARE(Connection::ColumnsSummedUpBySearches(), summedBefore);
        // The mechanism these counts rest on: a search on a connection nobody prepared.
        Connection unprepared;
        unprepared.SetConnectionString(orvanta::store::jetConnectionString(folder.workingCopy().toStdString()));
        orvanta::store::Query query(&unprepared);
        query.AddSql(u"Select * from data where 标题 like :keyword");
        query.SetParameter(u"%hhl%");
        query.Open();
        QCOMPARE(Connection::ColumnsFoldedBySearches(), foldedBefore + 1);
        QCOMPARE(Connection::ColumnsSummedUpBySearches(), summedBefore + 1);
    }

    void workingCopyIsTheResourceWhileOpenAndGoneAfterEachClose_data() {
        QTest::addColumn<int>("way");
        QTest::newRow("exit button") << 0;
        // The close box and the system menu's Close reach the program as one request from the
        // window system: delivered here through the platform window, not as a hand-made event.
        QTest::newRow("close request from the window system") << 1;
    }
    void workingCopyIsTheResourceWhileOpenAndGoneAfterEachClose() {
        QFETCH(int, way);
        TestDataFolder folder;
        MessageCapture capture;
        auto* form = new TForm1;
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QFile copy(folder.workingCopy());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), collectionBytes());
        copy.close();
#if !defined(Q_OS_WIN)  // on Windows the folder has the user profile's own rights
        QVERIFY(!(QFile::permissions(folder.appFolder()) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther)));
#endif
        if (way == 0) {
            QTest::mouseClick(child<QPushButton>(form, "Button_Close"), Qt::LeftButton);
        } else {
            QVERIFY(form->windowHandle());
            QVERIFY(form->windowHandle()->close());
        }
        QVERIFY(!form->isVisible());
        QVERIFY(!QFile::exists(folder.workingCopy()));
        delete form;
        QVERIFY(capture.messages.isEmpty());
    }

#if !defined(Q_OS_WIN)  // there the folder comes from the shell, not from the environment
    // Closing deletes the copy start-up wrote, wherever the data folder would be now, and never
    // creates a folder.
    void closeDeletesTheCopyMadeAtStartAndCreatesNoFolder() {
        TestDataFolder folder;
        MessageCapture capture;
        auto form = std::make_unique<TForm1>();
        QVERIFY(QFile::exists(folder.workingCopy()));
        QTemporaryDir elsewhere;
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", elsewhere.path().toLocal8Bit());
        form->close();
        qputenv("XDG_DATA_HOME", dataHome);
        QVERIFY(!QFile::exists(folder.workingCopy()));
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{});
        QVERIFY(capture.messages.isEmpty());
    }
#endif

    void staleWorkingCopyIsReplaced() {
        TestDataFolder folder;
        QDir().mkpath(folder.appFolder());
        const QByteArray resource = collectionBytes();
        // Longer than the resource and different in every byte: a write that forgot to truncate,
        // or one that kept any of the old bytes, shows.
        QByteArray junk(resource.size() + 3 * 4096 + 17, '\0');
        for (qsizetype i = 0; i < junk.size(); ++i)
            junk[i] = static_cast<char>(i < resource.size() ? ~resource[i] : 0x5A);
        QFile stale(folder.workingCopy());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(junk);
        stale.close();
        MessageCapture capture;
        TForm1 form;
        QFile copy(folder.workingCopy());
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.size(), resource.size());
        QCOMPARE(copy.readAll(), resource);
        QVERIFY(capture.messages.isEmpty());
    }

#if !defined(Q_OS_WIN)
    // On Windows, making a symbolic link needs a right ordinary users lack; Linux only.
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
#endif

#if !defined(Q_OS_WIN)
    // The folder of the copy swapped for a link to another folder while the program runs: the
    // close deletes the copy in the folder the start checked (wherever it now is), and nothing
    // in the folder the link names.
    void closeDeletesTheCopyOnlyInTheFolderTheStartChecked() {
        TestDataFolder folder;
        QTemporaryDir elsewhere;
        const QString theirs = elsewhere.filePath("_.dll");
        QFile planted(theirs);
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("someone else's file");
        planted.close();
        const QString moved = folder.appFolder() + "-moved";
        MessageCapture capture;
        {
            TForm1 form;
            QVERIFY(capture.messages.isEmpty());
            QVERIFY(QFile::exists(folder.workingCopy()));
            QVERIFY(QDir().rename(folder.appFolder(), moved));
            QVERIFY(QFile::link(elsewhere.path(), folder.appFolder()));
            form.close();
        }
        QVERIFY(planted.open(QIODevice::ReadOnly));
        QCOMPARE(planted.readAll(), QByteArray("someone else's file"));
        QVERIFY(!QFile::exists(moved + "/_.dll"));  // the checked folder's copy is gone
        QVERIFY(capture.messages.isEmpty());
    }
#endif

#if !defined(Q_OS_WIN)
    // The folder of the working copy is checked before use, as ssh checks its own: what another
    // user could swap or redirect is refused with the cause on standard error; rights that are
    // too open on a folder of ours are mended.
    void privateFolderIsCheckedBeforeUse_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("cause");  // empty: the start succeeds
        QTest::newRow("new") << "" << "";
        QTest::newRow("ours, open to all") << "0777" << "";
        QTest::newRow("ours, readable by others") << "0755" << "";
        QTest::newRow("ours, group bits only") << "0730" << "";
        QTest::newRow("leaf a link to a folder") << "leaf link" << "Orvanta/Orvanta is a symbolic link";
        QTest::newRow("middle level a link") << "middle link" << "/Orvanta is a symbolic link";
        QTest::newRow("leaf a file") << "leaf file" << "Orvanta/Orvanta is not a folder";
        QTest::newRow("another user's, open to all") << "foreign" << "Orvanta/Orvanta belongs to another user";
        // The level between: whoever can write there can swap the folder of the copy.
        QTest::newRow("middle level ours, open to all") << "middle 0777" << "";
        QTest::newRow("middle level another user's, open to all") << "middle foreign" << "DATA/Orvanta belongs to another user";
    }
    void privateFolderIsCheckedBeforeUse() {
        QFETCH(QString, setup);
        QFETCH(QString, cause);
        TestDataFolder folder;
        // The literal place, not the program's own computation of it.
        const QString dataHome = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
        const QString leaf = dataHome + "/Orvanta/Orvanta";
        QTemporaryDir elsewhere;
        QFile::setPermissions(elsewhere.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        if (setup.startsWith("middle 0") || setup == "middle foreign") {
            QVERIFY(QDir().mkpath(dataHome + "/Orvanta"));
            QVERIFY(::chmod(QFile::encodeName(dataHome + "/Orvanta").constData(), 0777) == 0);
        } else if (setup.startsWith("0") || setup == "foreign") {
            QVERIFY(QDir().mkpath(leaf));
            QVERIFY(::chmod(QFile::encodeName(leaf).constData(), setup == "foreign" ? 0777 : setup.toUInt(nullptr, 8)) == 0);
        } else if (setup == "leaf link") {
            QVERIFY(QDir().mkpath(dataHome + "/Orvanta"));
            QVERIFY(QFile::link(elsewhere.path(), leaf));
        } else if (setup == "middle link") {
            QVERIFY(QDir().mkpath(dataHome));
            QVERIFY(QFile::link(elsewhere.path(), dataHome + "/Orvanta"));
        } else if (setup == "leaf file") {
            QVERIFY(QDir().mkpath(dataHome + "/Orvanta"));
            QFile file(leaf);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString foreign = setup == "foreign" ? leaf : dataHome + "/Orvanta";
        if (setup.endsWith("foreign")) {
            if (::geteuid() != 0) QSKIP("giving a folder to another user needs root");
            QVERIFY(::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0);
        }
        cause.replace("DATA", dataHome);
        MessageCapture capture;
        StandardErrorCapture standardError;
        {
            TForm1 form;
            if (cause.isEmpty()) {
                QVERIFY(capture.messages.isEmpty());
                struct stat st {};
                QVERIFY(::lstat(QFile::encodeName(leaf).constData(), &st) == 0);
                QCOMPARE(st.st_mode & 07777, mode_t(0700));
                QVERIFY(::lstat(QFile::encodeName(dataHome + "/Orvanta").constData(), &st) == 0);
                QCOMPARE(st.st_mode & 07777, mode_t(0700));
                QVERIFY(::lstat(QFile::encodeName(leaf + "/_.dll").constData(), &st) == 0);
                QCOMPARE(st.st_mode & 077, mode_t(0));  // the copy: no rights for group or others
                QCOMPARE(qint64(st.st_size), qint64(collectionBytes().size()));
            } else {
                const QString said = standardError.text();
                QVERIFY2(said.startsWith("orvanta: start-up failed: the private folder ") && said.contains(cause), qPrintable(said));
                QCOMPARE(capture.messages, QStringList{QStringLiteral("程序发生未知错误,请联系客服！")});
            }
            form.close();
        }
        if (setup.endsWith("foreign")) {  // refused and left as it was: its owner and its rights
            struct stat st {};
            QVERIFY(::lstat(QFile::encodeName(foreign).constData(), &st) == 0);
            QCOMPARE(st.st_uid, uid_t(65534));
            QCOMPARE(st.st_mode & 07777, mode_t(0777));
        }
        // What a link pointed at is neither written into nor opened up.
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList{});
        QVERIFY(!(QFileInfo(elsewhere.path()).permissions() & QFile::WriteOther));
        QVERIFY(QFileInfo(elsewhere.path()).permissions() & QFile::ReadOther);
    }
#endif

#if !defined(Q_OS_WIN)
    // An ordinary user whose private folder belongs to someone else (here root) is told so, and
    // the folder keeps its owner and rights. Run as root, the test prepares the folders and runs
    // itself as the user nobody (setpriv) for the start; run so, it makes the start and checks
    // what the user is told.
    void anotherUsersFolderIsRefusedForAnOrdinaryUser() {
        if (qEnvironmentVariableIsSet("ORVANTA_TEST_AS_ORDINARY_USER")) {
            QVERIFY(::geteuid() != 0);
            MessageCapture capture;
            StandardErrorCapture standardError;
            {
                TForm1 form;
                form.close();
            }
            const QString said = standardError.text();
            QVERIFY2(said.startsWith("orvanta: start-up failed: the private folder ") &&
                         said.contains("Orvanta/Orvanta belongs to another user"),
                     qPrintable(said));
            QCOMPARE(capture.messages, QStringList{QStringLiteral("程序发生未知错误,请联系客服！")});
            return;
        }
        if (::geteuid() != 0) QSKIP("preparing a folder of another user needs root");
        constexpr uid_t kNobody = 65534;
        QTemporaryDir top;
        QVERIFY(::chmod(QFile::encodeName(top.path()).constData(), 0755) == 0);
        const QString dataHome = top.path() + "/home", runtime = top.path() + "/run", leaf = dataHome + "/Orvanta/Orvanta";
        QVERIFY(QDir().mkpath(leaf) && QDir().mkpath(runtime));
        for (const QString& own : {dataHome, dataHome + "/Orvanta", runtime}) {
            QVERIFY(::chown(QFile::encodeName(own).constData(), kNobody, kNobody) == 0);
            QVERIFY(::chmod(QFile::encodeName(own).constData(), 0700) == 0);
        }
        QVERIFY(::chmod(QFile::encodeName(leaf).constData(), 0755) == 0);  // root's, readable by all
        // The test program itself, where nobody can run it whatever the checkout's rights.
        const QString self = top.path() + "/window_lifecycle_tests";
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), self));
        QVERIFY(::chmod(QFile::encodeName(self).constData(), 0755) == 0);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORVANTA_TEST_AS_ORDINARY_USER", "1");
        env.insert("XDG_DATA_HOME", dataHome);
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("HOME", dataHome);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.setWorkingDirectory(top.path());
        child.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", self,
                                "anotherUsersFolderIsRefusedForAnOrdinaryUser"});
        QVERIFY2(child.waitForFinished(60000), "the run as nobody did not finish");
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(output.contains("PASS   : WindowLifecycleTest::anotherUsersFolderIsRefusedForAnOrdinaryUser()"), output.constData());

        struct stat st {};
        QVERIFY(::lstat(QFile::encodeName(leaf).constData(), &st) == 0);
        QCOMPARE(st.st_uid, uid_t(0));
        QCOMPARE(st.st_mode & 07777, mode_t(0755));
        QCOMPARE(QDir(leaf).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList{});
    }
#endif

#if !defined(Q_OS_WIN)
    // Temporaries of runs killed while writing the copy are removed at start: only those named as
    // ours, plain files, and older than a write takes.
    void staleTemporariesOfKilledRunsAreRemoved() {
        TestDataFolder folder;
        QVERIFY(QDir().mkpath(folder.appFolder()));
        const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
        const auto make = [&](const QString& name, const QDateTime& modified) {
            QFile file(folder.appFolder() + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("left over");
            QVERIFY(file.flush());
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        };
        const QDateTime now = QDateTime::currentDateTime();
        make("_.dll.3k9x2z0q1ab", hourAgo);                      // a killed run's: removed
        make("_.dll.7h2kq", now);                                // a write going on now: kept
        make("_.dll.5s0ld", now.addSecs(-5));                    // a write a few seconds along: kept
        make("_.dll.90s0ld", now.addSecs(-90));                  // past the minute a write may take: removed
        make("_.dll.keep-me", hourAgo);                          // not a name of ours: kept
        make("target", hourAgo);
        QVERIFY(QFile::link(folder.appFolder() + "/target", folder.appFolder() + "/_.dll.zz9"));  // a link: kept
        MessageCapture capture;
        {
            TForm1 form;
            QVERIFY(capture.messages.isEmpty());
            QCOMPARE(QDir(folder.appFolder()).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name),
                     (QStringList{"_.dll", "_.dll.5s0ld", "_.dll.7h2kq", "_.dll.keep-me", "_.dll.zz9", "target"}));
            form.close();
        }
        QFile target(folder.appFolder() + "/target");
        QVERIFY(target.open(QIODevice::ReadOnly));
        QCOMPARE(target.readAll(), QByteArray("left over"));
    }

    // A write the system cuts short (here a file size limit, as a full disk would) names the
    // system's cause, and leaves nothing in the folder.
    void aWriteCutShortNamesItsCause() {
        TestDataFolder folder;
        MessageCapture capture;
        StandardErrorCapture standardError;
        struct rlimit saved {};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &saved) == 0);
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 64 * 1024;
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        {
            TForm1 form;
            ::setrlimit(RLIMIT_FSIZE, &saved);
            form.close();
        }
        std::signal(SIGXFSZ, previousHandler);
        const QString said = standardError.text();
        QVERIFY2(said.startsWith("orvanta: start-up failed: cannot write file ") && said.contains(": File too large"), qPrintable(said));
        QCOMPARE(capture.messages, QStringList{QStringLiteral("程序发生未知错误,请联系客服！")});
        QCOMPARE(QDir(folder.appFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList{});
    }
#endif

#if !defined(Q_OS_WIN)
    // Both failures are made through Linux's means: the data folder moved by XDG_DATA_HOME, the
    // collection unregistered from Qt's resources. A module resource cannot be taken away.
    void failedStartShowsOneMessageAndAnEmptyWindow_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("cause");
        QTest::newRow("folder cannot be written") << "folder" << "the private folder";
        QTest::newRow("resource missing") << "resource" << "resource _ of type mdb not found";
    }
    void failedStartShowsOneMessageAndAnEmptyWindow() {
        QFETCH(QString, failure);
        QFETCH(QString, cause);
        TestDataFolder folder;
        if (failure == "folder") folder.blockWithFile();
        if (failure == "resource") Q_CLEANUP_RESOURCE(collection);
        MessageCapture capture;
        {
            StandardErrorCapture standardError;
            TForm1 form;
            // The fixed message for the user; the cause on standard error for whoever looks.
            QVERIFY2(standardError.text().startsWith("orvanta: start-up failed: " + cause), qPrintable(standardError.text()));
            QCOMPARE(capture.messages, QStringList{QStringLiteral("程序发生未知错误,请联系客服！")});
            QCOMPARE(form.windowTitle(), QStringLiteral("Orvanta " ORVANTA_VERSION_TEXT));
            QCOMPARE(child<QTableView>(&form, "DBGrid1")->model()->rowCount(), 0);
            QCOMPARE(child<QTableView>(&form, "DBGrid1")->model()->columnCount(), 0);
            QVERIFY(statusText(&form).isEmpty());
            form.close();
        }
        if (failure == "resource") Q_INIT_RESOURCE(collection);
    }
#endif

#if !defined(Q_OS_WIN)
    // XDG base directories: a relative XDG_DATA_HOME is ignored, not taken from the current folder.
    // So is one whose bytes are no UTF-8: Qt's file names could not carry them, and the copy
    // would land in a sibling folder named with U+FFFD.
    void unusableDataHomeIsIgnored_data() {
        QTest::addColumn<QByteArray>("dataHome");  // under the current folder
        QTest::newRow("relative") << QByteArray("relative/data");
        QTest::newRow("not UTF-8") << QByteArray("/data\xff\xfe");
    }
    void unusableDataHomeIsIgnored() {
        QFETCH(QByteArray, dataHome);
        QTemporaryDir home, current;
        const QByteArray oldHome = qgetenv("HOME"), oldData = qgetenv("XDG_DATA_HOME");
        const QString oldCurrent = QDir::currentPath();
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", dataHome.startsWith('/') ? QFile::encodeName(current.path()) + dataHome : dataHome);
        QDir::setCurrent(current.path());
        MessageCapture capture;
        {
            TForm1 form;
            QVERIFY(QFile::exists(home.path() + "/.local/share/Orvanta/Orvanta/_.dll"));
            QCOMPARE(QDir(current.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList{});
            form.close();
        }
        QDir::setCurrent(oldCurrent);
        qputenv("HOME", oldHome);
        qputenv("XDG_DATA_HOME", oldData);
        QVERIFY(capture.messages.isEmpty());
    }
#endif

    // The working copy cut short under the running window: reading it fails with the store's
    // message in the default handler's box, and the program goes on.
    void workingCopyCutShortIsReportedNotFatal() {
        TestDataFolder folder;
        MessageCapture capture;
        TForm1 form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(QFile::resize(folder.workingCopy(), 0));
        auto* grid = child<QTableView>(&form, "DBGrid1");
        const QRect cell = grid->visualRect(grid->model()->index(0, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());  // rows not read yet
        QTest::qWait(50);
        QVERIFY(!capture.messages.isEmpty());
        for (const QString& message : capture.messages)
            QVERIFY2(message.contains("has shrunk since it was opened"), qPrintable(message));
        QTest::mouseClick(child<QPushButton>(&form, "Button_Close"), Qt::LeftButton);
        QVERIFY(!QFile::exists(folder.workingCopy()));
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

    // An exception from the program's own handler is shown and the loop goes on; one out of Qt's
    // own painting, or memory running out, ends the program in order: the message, the working
    // copy deleted as closing does, a non-zero status, no crash.
    void errorsQtCannotGoOnFromEndTheProgramInOrder_data() {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("ends");
        QTest::newRow("painting throws") << "paint" << "painting failed" << true;
        QTest::newRow("memory runs out in a handler") << "memory" << "std::bad_alloc" << true;
        QTest::newRow("a handler throws") << "handler" << "a handler failed" << false;
    }
    void errorsQtCannotGoOnFromEndTheProgramInOrder() {
        QFETCH(QString, scenario);
        QFETCH(QString, message);
        QFETCH(bool, ends);
        TestDataFolder folder;  // on Linux in this process's environment, which the child inherits
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ORVANTA_TEST_WORKING_COPY", folder.workingCopy());  // where the child looks
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationDirPath() + "/window_fatal_error_child", {scenario});
        QVERIFY(child.waitForFinished(30000));
        QStringList said;
        for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            said << line.trimmed();  // Windows ends lines with CR LF
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        const QStringList expected = ends ? QStringList{"copy: there", "message: " + message}
                                          : QStringList{"copy: there", "message: " + message, "the loop went on", "copy: missing"};
        QCOMPARE(said, expected);
        QCOMPARE(child.exitCode() != 0, ends);
        QVERIFY(!QFile::exists(folder.workingCopy()));
    }

    // Qt's own texts are Chinese like the program's: the context menus of the keyword box and
    // the reader pane, and the button of the real message box (确定, as a Chinese Windows says).
    void qtsOwnTextsAreInChinese() {
        MessageCapture capture;
        TestDataFolder folder;
        TForm1 form;
        for (QWidget* edit : QList<QWidget*>{child<QLineEdit>(&form, "searchkeyword"), child<QPlainTextEdit>(&form, "Memo_Info")}) {
            std::unique_ptr<QMenu> menu(qobject_cast<QLineEdit*>(edit) ? qobject_cast<QLineEdit*>(edit)->createStandardContextMenu()
                                                                       : qobject_cast<QPlainTextEdit*>(edit)->createStandardContextMenu());
            QStringList texts;
            for (QAction* action : menu->actions())
                if (!action->isSeparator()) texts << action->text().section(QLatin1Char('\t'), 0, 0);
            QCOMPARE(texts, (QStringList{"撤消(&U)", "重做(&R)", "剪切(&T)", "复制(&C)", "粘贴(&P)", "删除", "全选"}));
        }
        const orvanta::MessageHandler previous = orvanta::SetMessageHandler({});  // the real box
        QString button;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (!box->buttons().isEmpty()) button = box->buttons().first()->text();
            box->accept();
        });
        orvanta::ShowMessage(QStringLiteral("请输入搜索关键词！"));
        orvanta::SetMessageHandler(previous);
        QCOMPARE(button, QStringLiteral("确定"));
    }

    // An exception's message may hold "<", "&" or a path: the box shows it as it is.
    void messageBoxShowsItsTextAsPlainText() {
        const QString text = "cannot open <b>/h/a&amp;b</b><br>x";
        const orvanta::MessageHandler previous = orvanta::SetMessageHandler({});  // the real box
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            shown = box->text();
            format = box->textFormat();
            box->accept();
        });
        orvanta::ShowMessage(text);
        orvanta::SetMessageHandler(previous);
        QCOMPARE(shown, text);
        QCOMPARE(format, Qt::PlainText);
    }

    // The first start holds the user's instance lock; a later one finds it held, and its request
    // to show the window reaches the first; once the first is gone the next start is the first.
    // An unusable folder never keeps the program from starting.
    void onlyTheFirstStartRunsAndALaterOneShowsIt() {
        QTemporaryDir folder;
        {
            orvanta::SingleInstance first(folder.path());
            QVERIFY(first.isFirst());
            QSignalSpy shown(&first, &orvanta::SingleInstance::showRequested);
            orvanta::SingleInstance later(folder.path());
            QVERIFY(!later.isFirst());
            // The later start waits for the request to be taken, which the first does on its own
            // event loop: here, this thread's.
            auto answered = std::async(std::launch::async, [&later] { return later.askRunningToShow(5000); });
            QTRY_COMPARE(shown.count(), 1);
            QVERIFY(answered.get());
            QVERIFY(QDir(folder.path()).entryList(QDir::Files).contains("instance.lock"));
        }
        QVERIFY(!QDir(folder.path()).entryList(QDir::Files).contains("instance.lock"));
        QVERIFY(orvanta::SingleInstance(folder.path()).isFirst());

        // A request the running program does not take in time (its loop is busy: this thread
        // waits) is not left for a later start to find.
        orvanta::SingleInstance busy(folder.path());
        QVERIFY(!orvanta::SingleInstance(folder.path()).askRunningToShow(200));
        QVERIFY(!QFile::exists(folder.filePath("show-request")));

        QVERIFY(orvanta::SingleInstance(folder.filePath("missing/and/more")).isFirst());
    }

    // A lock left by a program that was killed, whose process id is now this start's own (as
    // under Wine after a new session): the start takes it over and runs.
    void lockNamingThisProcessIsTakenOver() {
        QTemporaryDir folder;
        const QString lockPath = folder.filePath("instance.lock");
        QByteArray left;
        {
            orvanta::SingleInstance killed(folder.path());
            QVERIFY(killed.isFirst());
            QFile lock(lockPath);
            QVERIFY(lock.open(QIODevice::ReadOnly));
            left = lock.readAll();
        }
        QVERIFY(left.startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
        QFile lock(lockPath);  // as the killed program left it: its id, name and machine
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(left);
        lock.close();

        orvanta::SingleInstance start(folder.path());
        QVERIFY(start.isFirst());
        // It holds the lock now: a later start finds it held.
        orvanta::SingleInstance later(folder.path());
        QVERIFY(!later.isFirst());
    }

    // What a start finds at instance.lock when no program runs: a lock whose content cannot be
    // read (a start killed, or stopped by a full disk, between making the file and writing it),
    // or something that is no lock file at all. None of them keeps the user out; only a file
    // younger than a second is left alone, as a live program may be about to lock it.
    void lockOfNoRunningProgramIsTakenWhateverItHolds_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<bool>("taken");
        QTest::newRow("empty") << "file" << QByteArray() << 10 << true;
        QTest::newRow("empty, made a moment ago") << "file" << QByteArray() << 0 << false;
        QTest::newRow("garbled text") << "file" << QByteArray("not a lock\nat all\n") << 10 << true;
        QTest::newRow("binary bytes") << "file" << QByteArray("\xff\xfe\x00\x01\x02", 5) << 10 << true;
        QTest::newRow("process id only, cut short") << "file" << QByteArray("12") << 10 << true;
        QTest::newRow("an empty folder") << "folder" << QByteArray() << 10 << true;
        QTest::newRow("a folder with the user's file in it") << "full folder" << QByteArray() << 10 << true;
#if !defined(Q_OS_WIN)  // a link there is a shortcut file, one of the garbled ones
        QTest::newRow("a dangling link") << "dangling link" << QByteArray() << 10 << true;
#endif
    }

    void lockOfNoRunningProgramIsTakenWhateverItHolds() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(int, ageSeconds);
        QFETCH(bool, taken);
        QTemporaryDir folder;
        const QString lockPath = folder.filePath("instance.lock");
        if (kind == "file") {
            QFile lock(lockPath);
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write(content);
            QVERIFY(lock.flush());  // written before its time is set, or the write sets it again
            QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
            lock.close();
        } else if (kind == "folder" || kind == "full folder") {
            QVERIFY(QDir().mkdir(lockPath));
            if (kind == "full folder") {
                QFile kept(lockPath + "/kept");
                QVERIFY(kept.open(QIODevice::WriteOnly));
            }
        } else {
            QVERIFY(QFile::link(folder.filePath("nowhere"), lockPath));
        }
        MessageCapture capture;
        orvanta::SingleInstance start(folder.path());
        QCOMPARE(start.isFirst(), taken);
        if (kind == "file" && taken) {
            // It holds the lock now, with its own content: a later start finds it held.
            QVERIFY(!orvanta::SingleInstance(folder.path()).isFirst());
        }
        if (kind == "full folder") QVERIFY(QFile::exists(lockPath + "/kept"));  // the user's file stays
        QVERIFY(capture.messages.isEmpty());
    }

    // A lock a live program holds, in a process of its own, is never taken; the later start
    // gives that process its right to the foreground, named by the child's id, not its own.
    // Once the program ends, the next start runs.
    void lockHeldByALiveProcessIsNeverTaken() {
        QTemporaryDir folder;
        QProcess holder;
        qint64 holderPid = 0;
        QVERIFY(startLockHolder(holder, folder.path(), {}, &holderPid));

        QList<qint64> granted;
        const orvanta::ForegroundGrant previous =
            orvanta::SetForegroundGrant([&granted](qint64 pid) { granted.append(pid); });
        {
            orvanta::SingleInstance later(folder.path());
            QVERIFY(!later.isFirst());
            QVERIFY(later.runningHost().isEmpty());
            QVERIFY(!later.askRunningToShow(100));  // the holder runs no event loop to take it
            QVERIFY(!later.tryAgain());
        }
        orvanta::SetForegroundGrant(previous);
        QCOMPARE(granted, QList<qint64>{holderPid});

        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(10000));
        QVERIFY(orvanta::SingleInstance(folder.path()).isFirst());
    }

    // A lock held on another machine that shares the folder (a home folder on the network):
    // this machine cannot ask that program anything, so the start ends at once, saying where
    // the program runs and which file to remove if it no longer does.
    void lockHeldOnAnotherMachineNamesThatMachine() {
        QTemporaryDir folder;
        const QString lockPath = folder.filePath("instance.lock");
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write("4242\norvanta\nreading-room-pc\n");
        lock.close();
        MessageCapture capture;
        orvanta::SingleInstance later(folder.path());
        QVERIFY(!later.isFirst());
        QCOMPARE(later.runningHost(), QString("reading-room-pc"));
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!orvanta::RunsThisStart(later));
        QVERIFY(waited.elapsed() < 2000);  // no wait for an answer that cannot come
        QCOMPARE(capture.messages.size(), 1);
        QVERIFY2(capture.messages[0].contains("reading-room-pc"), qPrintable(capture.messages[0]));
        QVERIFY2(capture.messages[0].contains(QDir::toNativeSeparators(lockPath)), qPrintable(capture.messages[0]));
        QVERIFY(QFile::exists(lockPath));
        QVERIFY(!QFile::exists(folder.filePath("show-request")));
    }

#if !defined(Q_OS_WIN)
    // Every character of the collection and of the window's own texts is drawn in a Song face:
    // "宋体" resolves to AR PL UMing CN, and the few characters it lacks come from Noto Serif CJK
    // SC, never from a sans-serif face or as an empty box. 蜀道难, whose rare characters the
    // GB 2312 face lacked, is all in the one face.
    void everyCharacterIsDrawnInASongFace() {
        const QStringList song = {"AR PL UMing CN", "Noto Serif CJK SC"};
        QFont title(QStringLiteral("宋体")), body(QStringLiteral("宋体"));
        title.setPixelSize(13);
        body.setPixelSize(19);
        QVERIFY2(QFontInfo(title).family() == song[0],
                 qPrintable("宋体 resolves to " + QFontInfo(title).family() + "; the package fonts-arphic-uming has the face"));
        const auto check = [&](const QString& text, const QFont& font, const QString& where) {
            const Faces faces = facesDrawing(text, font);
            QVERIFY2(!faces.missingGlyph, qPrintable(where + " has a character without a glyph"));
            for (const QString& family : faces.families)
                QVERIFY2(song.contains(family, Qt::CaseInsensitive), qPrintable(where + " is partly drawn in " + family));
        };
        orvanta::store::Connection connection;
        QTemporaryDir dir;
        const QString copy = dir.filePath("collection.mdb");
        QVERIFY(QFile::copy(QStringLiteral(ORVANTA_COLLECTION_FILE), copy));
        connection.SetConnectionString(orvanta::store::jetConnectionString(copy.toStdString()));
        orvanta::store::Query query(&connection);
        query.AddSql(orvanta::store::kAllEntries);
        query.Open();
        QVERIFY(query.RecordCount() > 400);
        for (int row = 0; row < query.RecordCount(); ++row) {
            const QString name = QString::fromStdU16String(query.FieldText(row, 1));
            check(name, title, "the title " + name);
            check(TForm1::FormatEntryText(name, QString::fromStdU16String(query.FieldText(row, 2))), body, "the entry " + name);
            if (name == QStringLiteral("蜀道难")) {
                const Faces faces = facesDrawing(TForm1::FormatEntryText(name, QString::fromStdU16String(query.FieldText(row, 2))), body);
                QCOMPARE(faces.families, QSet<QString>{song[0].toLower()});
            }
        }
        MessageCapture capture;
        TestDataFolder folder;
        TForm1 form;
        for (QWidget* w : form.findChildren<QWidget*>()) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
            else if (auto* edit = qobject_cast<QLineEdit*>(w)) text = edit->text();
            if (!text.isEmpty()) check(text, w->font(), w->objectName());
        }
        for (int tab = 0; tab < child<QTabWidget>(&form, "PageControl1")->count(); ++tab)
            check(child<QTabWidget>(&form, "PageControl1")->tabText(tab), child<QTabWidget>(&form, "PageControl1")->font(), "a tab");
        check(statusText(&form), form.font(), "the status line");
    }

    // The check above can fail: a character no Song face here has (CJK Extension G) is reported.
    void aCharacterOutsideTheSongFacesIsFound() {
        QFont title(QStringLiteral("宋体"));
        title.setPixelSize(13);
        const Faces faces = facesDrawing(QString::fromUcs4(U"静夜\U00030000"), title);
        const QSet<QString> song = {"ar pl uming cn", "noto serif cjk sc"};
        QVERIFY(faces.missingGlyph || !song.contains(faces.families));
    }
#endif

    // A request made before the first program watched for them (a start at the same moment) is
    // taken when it starts, not left for it to answer at some later time.
    void requestMadeBeforeTheFirstStartIsTaken() {
        QTemporaryDir folder;
        QFile request(folder.filePath("show-request"));
        QVERIFY(request.open(QIODevice::WriteOnly));
        request.close();
        orvanta::SingleInstance first(folder.path());
        QVERIFY(first.isFirst());
        QVERIFY(!QFile::exists(folder.filePath("show-request")));
    }

    // A later start passes its right to take the foreground to the running program, named by its
    // process id as the lock file gives it, before it asks for the window. The running program is
    // a process of its own, so a grant of this start's own id cannot pass for it.
    void laterStartLetsTheRunningProgramTakeTheForeground() {
        QTemporaryDir folder;
        QProcess running;
        qint64 runningPid = 0;
        QVERIFY(startLockHolder(running, folder.path(), {"--answer"}, &runningPid));

        QList<qint64> granted;
        const orvanta::ForegroundGrant previous =
            orvanta::SetForegroundGrant([&granted](qint64 pid) { granted.append(pid); });
        orvanta::SingleInstance later(folder.path());
        QVERIFY(!later.isFirst());
        const bool answered = later.askRunningToShow(5000);
        orvanta::SetForegroundGrant(previous);
        QVERIFY(answered);
        QCOMPARE(granted, QList<qint64>{runningPid});
        QTRY_VERIFY(running.canReadLine() || running.waitForReadyRead(100));
        QCOMPARE(running.readLine().trimmed(), QByteArray("shown"));

        running.closeWriteChannel();
        QVERIFY(running.waitForFinished(10000));
        QCOMPARE(running.exitCode(), 0);
    }

    // A later start never ends unseen: where the running program does not answer (busy or
    // hanging: here its loop does not run), the user is told so and the start ends; where it
    // ends while the start waits for it (it was closing), the start runs as the first.
    void laterStartToldWhenTheRunningProgramDoesNotAnswer() {
        QTemporaryDir folder;
        MessageCapture capture;
        {
            orvanta::SingleInstance hanging(folder.path());
            orvanta::SingleInstance later(folder.path());
            QVERIFY(!orvanta::RunsThisStart(later));
            QCOMPARE(capture.messages, QStringList{"Orvanta已经在运行,但没有响应。请稍后再试。"});
            QVERIFY(!QFile::exists(folder.filePath("show-request")));
        }
        capture.messages.clear();

        auto closing = std::make_unique<orvanta::SingleInstance>(folder.path());
        QVERIFY(closing->isFirst());
        orvanta::SingleInstance later(folder.path());
        QVERIFY(!later.isFirst());
        auto runs = std::async(std::launch::async, [&later] { return orvanta::RunsThisStart(later); });
        QThread::msleep(500);  // the later start waits for an answer; this loop does not run
        closing.reset();       // the running program ends without taking the request
        QVERIFY(runs.get());
        QVERIFY(later.isFirst());
        QVERIFY(capture.messages.isEmpty());
        QVERIFY(!orvanta::SingleInstance(folder.path()).isFirst());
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

#if !defined(Q_OS_WIN)
    void kernelCopyRunsForAMappedFileAndTheFallbackGivesTheSameBytes() {
        const QByteArray bytes = collectionBytes();
        // Heap memory has no file behind it: nothing is written and the caller writes itself.
        QTemporaryFile heapOut;
        QVERIFY(heapOut.open());
        QByteArray heap(100000, 'x');
        QVERIFY(!orvanta::CopyMappedBytes(heap.constData(), static_cast<size_t>(heap.size()), heapOut.handle()));
        QCOMPARE(heapOut.size(), 0);
#if defined(Q_OS_LINUX)
        // The collection compiled into this program lies in its executable file: the kernel
        // copies it from there. The copy goes beside the executable: the kernel copies within one
        // file system, and /tmp is one of its own on many systems (a tmpfs on Debian 13).
        QTemporaryFile mappedOut(QCoreApplication::applicationDirPath() + "/mapped-copy-XXXXXX");
        QVERIFY(mappedOut.open());
        QResource resource(":/MDB/_");
        QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
        QVERIFY(orvanta::CopyMappedBytes(resource.data(), static_cast<size_t>(resource.size()), mappedOut.handle()));
        mappedOut.seek(0);
        QCOMPARE(mappedOut.readAll(), bytes);
#endif
        // With the collection in heap memory instead, start-up takes the fallback write: the
        // working copy is the same.
        QFile rccFile(ORVANTA_COLLECTION_RCC);
        QVERIFY(rccFile.open(QIODevice::ReadOnly));
        const QByteArray rcc = rccFile.readAll();
        const auto* rccData = reinterpret_cast<const uchar*>(rcc.constData());
        Q_CLEANUP_RESOURCE(collection);
        QVERIFY(QResource::registerResource(rccData));
        QResource heapResource(":/MDB/_");
        QVERIFY(heapResource.isValid());
        QVERIFY(!orvanta::CopyMappedBytes(heapResource.data(), static_cast<size_t>(heapResource.size()), heapOut.handle()));
        QTemporaryDir dir;
        orvanta::ExtractResourceToFile("_", "mdb", dir.path() + "/copy");
        QResource::unregisterResource(rccData);
        Q_INIT_RESOURCE(collection);
        QFile copy(dir.path() + "/copy");
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), bytes);
    }
#endif

    // Every control's place, size, caption and font, read from one window.
    void layoutMatchesTheDesign() {
        struct Design {
            const char* name;
            QRect geometry;
            QString text = {};
            int pixelSize = 13;
        };
        // Captions that name the publisher's sites are per-build settings: expected as configured.
        const Design design[] = {
            {"TForm1", {0, 0, 775, 681}},
            {"Image1", {0, 0, 775, 130}},
            {"Label8", {16, 634, 65, 13}, ORVANTA_SUPPORT_SITE_NAME},
            {"Label6", {104, 634, 39, 13}, ORVANTA_THIRD_SITE_NAME},
            {"Label7", {164, 634, 52, 13}, ORVANTA_FOURTH_SITE_NAME},
            {"Label9", {248, 634, 52, 13}, ORVANTA_OFFICIAL_SITE_SHORT_NAME},
            {"PageControl1", {0, 130, 775, 494}},
            {"StatusBar1", {0, 658, 775, 23}},
            {"StatusPanel0", {0, 0, 300, 23}},
            {"StatusPanel1", {300, 0, 150, 23}, ORVANTA_CHAT_GROUP},
            {"Button_Close", {688, 629, 75, 25}, "退出"},
            {"Button_Updata", {592, 629, 75, 25}, "软件升级"},
            {"GroupBox1", {0, 0, 767, 466}},
            {"searchkeyword", {8, 19, 280, 21}, "请输入搜索关键词"},
            {"Button_Search", {296, 16, 75, 25}, "搜索"},
            {"Button_Refresh", {376, 16, 75, 25}, "刷新"},
            {"Button_Copy", {456, 16, 75, 25}, "复制"},
            {"DBGrid1", {7, 48, 282, 393}},
            {"Memo_Info", {296, 48, 465, 393}, "", 19},
            {"Button1", {621, 442, 68, 20}, "上一章"},
            {"Button2", {693, 442, 68, 20}, "下一章"},
            {"GroupBox2", {0, 0, 767, 466}},
            {"Label1", {40, 56, 156, 13}, "软件名称：Orvanta"},
            {"Label2", {40, 80, 65, 13}, "软件版本："},
            {"Edit_SoftVer", {106, 76, 121, 21}, ORVANTA_VERSION_TEXT},
            {"Label3", {40, 104, 249, 13}, "官方网站：" ORVANTA_OFFICIAL_SITE_NAME " " ORVANTA_OFFICIAL_SITE_HOST},
            {"Label4", {40, 128, 170, 13}, "联系方式：" ORVANTA_CONTACT_ADDRESS},
            {"Label5", {40, 152, 221, 13}, "技术支持：" ORVANTA_SUPPORT_SITE_NAME " " ORVANTA_SUPPORT_SITE_HOST},
        };
        TestDataFolder folder;
        MessageCapture capture;
        TForm1 form;
        for (const Design& d : design) {
            const QString name = QString::fromLatin1(d.name);
            QWidget* w = name == "TForm1" ? &form : form.findChild<QWidget*>(name);
            QVERIFY2(w, d.name);
            const QRect geometry(w == &form ? QPoint(0, 0) : w->pos(), w->size());
            QString shown = w->property("text").toString();
            if (auto* box = qobject_cast<QGroupBox*>(w)) shown = box->title();
            const auto says = [&](const QString& what, const auto& found, const auto& expected) {
                return QString("%1: %2 %3, expected %4").arg(name, what, QDebug::toString(found), QDebug::toString(expected)).toUtf8();
            };
            QVERIFY2(geometry == d.geometry, says("geometry", geometry, d.geometry).constData());
            QVERIFY2(d.text.isEmpty() || shown == d.text, says("text", shown, d.text).constData());
            QVERIFY2(w->font().family() == QStringLiteral("宋体"), says("font", w->font().family(), QStringLiteral("宋体")).constData());
            QVERIFY2(w->font().pixelSize() == d.pixelSize, says("pixel size", w->font().pixelSize(), d.pixelSize).constData());
        }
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
