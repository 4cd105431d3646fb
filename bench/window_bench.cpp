// Start-up and interaction harness for the window benchmarks (bench/run drives it).
//   window_bench bare              a bare Qt window with an empty table view: the floor
//   window_bench form              the program's window: start-up until shown with the list filled
//   window_bench interact          the window, then times Refresh, a search, a click that shows
//                                  an entry, 下一章 and one wheel step, in process
//   window_bench first DELAY_MS    the window, then, DELAY_MS after it is shown (a reader typing a
//                                  keyword), times the first search (月) and the first keyword of
//                                  letters after it (jys), once each
// The collection is the one linked in, or, with ORVANTA_BENCH_RCC set, a binary resource file
// registered at start (how the largest collection is fed in). Each run prints when its window
// was shown and its peak resident memory, then quits.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QResource>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "shell/message_box.h"
#include "shell/orvanta_application.h"
#include "ui/form/unit1.h"

namespace {

#if defined(_WIN32)
// Milliseconds from the creation of this process, as Windows recorded it, until now.
double msSinceProcessStart() {
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimePreciseAsFileTime(&now);
    auto ticks = [](FILETIME t) { return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return (ticks(now) - ticks(created)) / 1e4;  // 100-ns units
}
#endif

long peakRssKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

double medianMs(int runs, const std::function<void()>& action) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        action();
        QCoreApplication::processEvents();  // layout and painting belong to the action
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void clickCell(QTableView* grid, int row) {
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, cell.center(), grid->viewport()->mapToGlobal(cell.center()), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(grid->viewport(), &e);
    }
}

void interact(TForm1& form) {
    auto* grid = form.findChild<QTableView*>("DBGrid1");
    auto* keyword = form.findChild<QLineEdit*>("searchkeyword");
    auto button = [&](const char* name) { return form.findChild<QPushButton*>(name); };
    const int runs = 15;
    std::printf("refresh_ms %.3f\n", medianMs(runs, [&] { button("Button_Refresh")->click(); }));
    keyword->setText(QStringLiteral("月"));
    std::printf("search_ms %.3f\n", medianMs(runs, [&] { button("Button_Search")->click(); }));
    // Keywords of letters, which the title search also reads as pinyin.
    for (const char* letters : {"jys", "libai", "huanghelou", "zzz"}) {
        keyword->setText(QString::fromLatin1(letters));
        std::printf("search_%s_ms %.3f\n", letters, medianMs(runs, [&] { button("Button_Search")->click(); }));
    }
    button("Button_Refresh")->click();
    int row = 0;
    std::printf("show_entry_ms %.3f\n", medianMs(runs, [&] { clickCell(grid, row++ % 10); }));
    std::printf("next_ms %.3f\n", medianMs(runs, [&] { button("Button2")->click(); }));
    std::printf("wheel_ms %.3f\n", medianMs(runs, [&] {
        const QPoint at = grid->viewport()->rect().center();
        QWheelEvent e(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid->viewport(), &e);
    }));
}

// The first searches of a fresh start, as a reader meets them.
void firstSearches(TForm1& form, int delayMs) {
    auto* keyword = form.findChild<QLineEdit*>("searchkeyword");
    auto* search = form.findChild<QPushButton*>("Button_Search");
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < delayMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    keyword->setText(QStringLiteral("月"));
    std::printf("first_search_ms %.3f\n", medianMs(1, [&] { search->click(); }));
    keyword->setText(QStringLiteral("jys"));
    std::printf("first_letters_search_ms %.3f\n", medianMs(1, [&] { search->click(); }));
}

}  // namespace

int main(int argc, char** argv) {
    orvanta::OrvantaApplication app(argc, argv);
    const QString mode = argc > 1 ? argv[1] : "form";
    const QByteArray rcc = qgetenv("ORVANTA_BENCH_RCC");
    if (!rcc.isEmpty() && !QResource::registerResource(QString::fromLocal8Bit(rcc))) {
        std::fprintf(stderr, "cannot register %s\n", rcc.constData());
        return 1;
    }
    orvanta::SetMessageHandler([](const QString& text) { std::fprintf(stderr, "message: %s\n", qPrintable(text)); });
    std::unique_ptr<QWidget> window;
    if (mode == "bare") {
        window = std::make_unique<QWidget>();
        window->resize(775, 681);
        auto* view = new QTableView(window.get());
        view->setGeometry(7, 48, 282, 393);
    } else {
        QElapsedTimer created;
        created.start();
        auto form = std::make_unique<TForm1>();
        std::printf("form_create_ms %.3f\n", created.nsecsElapsed() / 1e6);
        if (mode == "interact") {
            form->show();
            QCoreApplication::processEvents();
            interact(*form);
        } else if (mode == "first") {
            form->show();
            QCoreApplication::processEvents();
            firstSearches(*form, argc > 2 ? std::atoi(argv[2]) : 0);
        }
        window = std::move(form);
    }
    window->show();
    QTimer::singleShot(0, [&] {
        // Shown, list filled, status set: the moment start-up ends (CLOCK_MONOTONIC, as bench/run reads it).
#if defined(_WIN32)
        std::printf("started_to_shown_ms %.3f\n", msSinceProcessStart());
#endif
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("shown_monotonic_ns %lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
        std::printf("peak_rss_kb %ld\n", peakRssKb());
        std::fflush(stdout);
        window->close();
        QCoreApplication::quit();
    });
    return app.exec();
}
