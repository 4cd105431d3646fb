#include "shell/orvanta_application.h"

#include <QFont>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "shell/message_box.h"
#include "shell/qt_translation.h"

namespace orvanta {
namespace {

std::function<void()>& shutdownAction() {
    static std::function<void()> action;
    return action;
}

// The events on which the program's own handlers run. Anything else that throws came out of
// Qt's own work.
bool reachesTheProgramsHandlers(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Close:
        case QEvent::MetaCall:
            return true;
        default:
            return false;
    }
}

// The message, the shutdown action, the end. Nothing returns into Qt, whose state is broken; each
// step is tried even when the one before fails (with memory gone, the box may not come up).
[[noreturn]] void endInOrder(const QString& message) {
    std::fprintf(stderr, "orvanta: ending after an error the program cannot go on from: %s\n", message.toLocal8Bit().constData());
    try {
        ShowMessage(message);
    } catch (...) {
    }
    try {
        if (shutdownAction()) shutdownAction()();
    } catch (...) {
    }
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

}  // namespace

void SetShutdownAction(std::function<void()> action) { shutdownAction() = std::move(action); }

OrvantaApplication::OrvantaApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Orvanta");  // taskbar and message-box caption
    setOrganizationName("Orvanta");
    QIcon icon;
    for (int size : {16, 24, 32, 48, 128, 256}) icon.addFile(QString(":/images/icon-%1.png").arg(size));
    setWindowIcon(icon);
    InstallFontFallbacks();
    if (InstallQtTranslation().isEmpty()) std::fprintf(stderr, "orvanta: Qt's Chinese translation (qtbase_zh_CN) is not installed\n");
}

bool OrvantaApplication::notify(QObject* receiver, QEvent* event) {
    const bool programsHandler = reachesTheProgramsHandlers(event->type());
    QString message;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc& e) {
        endInOrder(QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown exception");
    }
    if (!programsHandler) endInOrder(message);
    ShowMessage(message);
    return false;
}

void InstallFontFallbacks() {
    // Song faces in SimSun's place: Windows' own first. On Linux AR PL UMing CN: SimSun's
    // proportions (13 pixels a line at 13 px, so the window keeps its designed metrics) and,
    // like SimSun, bitmaps drawn for the small sizes. The few rarer characters of the collection
    // it lacks come from Noto Serif CJK SC, a Song face too, never from a sans-serif one; that
    // face's taller lines would move the tabs, the column titles and the reader's lines, so it
    // is not the first. Sans-serif faces only where no Song face is installed.
    QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                                                       QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                                                       QStringLiteral("AR PL SungtiL GB"), QStringLiteral("Noto Sans CJK SC"),
                                                       QStringLiteral("WenQuanYi Zen Hei")});
}

}  // namespace orvanta
