#include "shell/orvanta_application.h"

#include <QFont>
#include <QIcon>
#include <exception>

#include "shell/message_box.h"

namespace orvanta {

OrvantaApplication::OrvantaApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Orvanta");  // taskbar and message-box caption
    setOrganizationName("Orvanta");
    QIcon icon;
    for (int size : {16, 24, 32, 48, 128, 256}) icon.addFile(QString(":/images/icon-%1.png").arg(size));
    setWindowIcon(icon);
    InstallFontFallbacks();
}

bool OrvantaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowMessage(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowMessage(QStringLiteral("Unknown exception"));
    }
    return false;
}

void InstallFontFallbacks() {
    // Song-style faces first, so the window keeps its printed look where SimSun is missing.
    QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                                                       QStringLiteral("AR PL SungtiL GB"), QStringLiteral("AR PL UMing CN"),
                                                       QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                                                       QStringLiteral("WenQuanYi Zen Hei")});
}

}  // namespace orvanta
