#pragma once

#include <QApplication>

namespace orvanta {

// The application object. An exception that escapes an event handler is shown in the message
// box with its text, and the event loop goes on, as the original framework's default handler did.
class OrvantaApplication : public QApplication {
public:
    OrvantaApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// "宋体" and the fonts that stand in for it where SimSun is not installed.
void InstallFontFallbacks();

}  // namespace orvanta
