// A window that meets an error of one kind, for the lifecycle test to watch from outside: the
// process may end on it, which a test cannot do in its own process.
//   window_fatal_error_child paint|memory|handler
// Prints each message the program shows and whether the working copy (at the path the test gives
// in ORVANTA_TEST_WORKING_COPY) is there, one per line.
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "shell/message_box.h"
#include "shell/orvanta_application.h"
#include "ui/form/unit1.h"

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Throws out of the painting Qt does for the widget it watches.
class ThrowingPainter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) throw std::runtime_error("painting failed");
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv) {
    orvanta::OrvantaApplication app(argc, argv);
    if (argc != 2) return 2;
    const QString scenario = QString::fromLatin1(argv[1]);
    orvanta::SetMessageHandler([](const QString& text) { say("message: " + text); });
    TForm1 form;
    form.show();
    const QString copy = qEnvironmentVariable("ORVANTA_TEST_WORKING_COPY");  // the test says where
    say(QFile::exists(copy) ? "copy: there" : "copy: missing");
    ThrowingPainter painter;
    if (scenario == "paint") {
        form.findChild<QPlainTextEdit*>("Memo_Info")->viewport()->installEventFilter(&painter);
        form.findChild<QPlainTextEdit*>("Memo_Info")->viewport()->update();
    } else if (scenario == "memory") {
        QMetaObject::invokeMethod(&form, [] { throw std::bad_alloc(); }, Qt::QueuedConnection);
    } else if (scenario == "handler") {
        QMetaObject::invokeMethod(&form, [] { throw std::runtime_error("a handler failed"); }, Qt::QueuedConnection);
        QMetaObject::invokeMethod(&form, [&] {
            say("the loop went on");
            form.close();
            app.quit();
        }, Qt::QueuedConnection);
    } else {
        return 2;
    }
    const int status = app.exec();
    say(QFile::exists(copy) ? "copy: there" : "copy: missing");
    return status;
}
