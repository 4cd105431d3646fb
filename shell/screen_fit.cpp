#include "shell/screen_fit.h"

#include <private/qhighdpiscaling_p.h>
#include <qpa/qplatformscreen.h>
#include <QGuiApplication>
#include <QScreen>
#include <QtMath>
#include <algorithm>
#include <optional>

#ifndef Q_OS_WIN
#include "shell/x11_window_manager.h"
#endif

namespace orvanta {

double FitFactor(QSize size, QMargins frame, QRect freeArea, double scale) {
    if (freeArea.isEmpty() || size.isEmpty() || scale <= 0) return 1;
    const QSize room = freeArea.size().shrunkBy(frame);
    const double fit = std::min(double(room.width()) / size.width(), double(room.height()) / size.height());
    return std::min(1.0, std::max(fit, 1 / scale));
}

QRect FreeAreaOf(const QScreen* screen) {
    if (!screen) return {};
    QRect free = screen->availableGeometry();
#ifndef Q_OS_WIN
    if (QGuiApplication::screens().size() > 1 && screen->handle()) {
        if (const std::optional<QRect> workArea = X11WorkArea()) {
            const QRect onScreen = *workArea & screen->handle()->geometry();
            if (!onScreen.isEmpty()) free &= QHighDpi::fromNativePixels(onScreen, screen);
        }
    }
#endif
    return free;
}

QMargins ExpectedFrame(const QScreen* screen) {
#ifndef Q_OS_WIN
    // Asked once: the window manager's answer holds for the whole run, and asking takes a moment.
    static const std::optional<QMargins> told = X11FrameOfNewWindows();
    if (told && screen) {
        const double scale = screen->devicePixelRatio();
        return QMargins(qCeil(told->left() / scale), qCeil(told->top() / scale), qCeil(told->right() / scale),
                        qCeil(told->bottom() / scale));
    }
#else
    Q_UNUSED(screen);
#endif
    return kFrameAllowance;
}

void FitWindowsToScreen(QSize size) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const double fit = FitFactor(size, ExpectedFrame(screen), FreeAreaOf(screen), screen->devicePixelRatio());
    if (fit >= 1) return;
    // Qt scales every window by one factor on top of the screen's own: the one QT_SCALE_FACTOR
    // sets at start, and which it lets a program change while no window exists yet. Scaling it
    // keeps the design's proportions; nothing is laid out anew.
    bool given = false;
    double global = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&given);
    if (!given || global <= 0) global = 1;
    QHighDpiScaling::setGlobalFactor(global * fit);
}

QPoint CentredFramePosition(QSize size, QMargins frame, QRect freeArea) {
    QRect whole(QPoint(0, 0), size.grownBy(frame));
    whole.moveCenter(freeArea.center());
    return QPoint(std::max(whole.left(), freeArea.left()), std::max(whole.top(), freeArea.top()));
}

}  // namespace orvanta
