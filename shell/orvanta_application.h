#pragma once

#include <QApplication>
#include <functional>

namespace orvanta {

// The application object. An exception that escapes one of the program's handlers (of a click, a
// key, the wheel, a close, a queued call) is shown in the message box with its text, and the
// event loop goes on, as the original framework's default handler did. Memory running out, or an
// exception out of Qt's own work (painting, layout, timers), leaves Qt half way through something
// it cannot finish: then the message is shown, the shutdown action runs and the program ends
// with a non-zero status, rather than going on into a crash.
class OrvantaApplication : public QApplication {
public:
    OrvantaApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// What must happen before the program ends on an error it cannot go on from (the window's close:
// the working copy deleted). Empty for none.
void SetShutdownAction(std::function<void()> action);

// "宋体" and the fonts that stand in for it where SimSun is not installed.
void InstallFontFallbacks();

}  // namespace orvanta
