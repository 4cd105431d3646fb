#include "shell/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <private/qhighdpiscaling_p.h>

namespace orvanta {

double FitFactor(QSize size, QMargins frame, QRect freeArea, double scale) {
    const QSize whole = size.grownBy(frame);
    if (freeArea.isEmpty() || whole.isEmpty() || scale <= 0) return 1;
    const double fit = std::min(double(freeArea.width()) / whole.width(), double(freeArea.height()) / whole.height());
    return std::min(1.0, std::max(fit, 1 / scale));
}

void FitWindowsToScreen(QSize size) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const double fit = FitFactor(size, kFrameAllowance, screen->availableGeometry(), screen->devicePixelRatio());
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
