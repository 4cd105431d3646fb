#include "shell/screen_fit.h"

#include <private/qhighdpiscaling_p.h>
#include <qpa/qplatformscreen.h>
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
#include <private/qwindow_p.h>
#endif
#include <QGuiApplication>
#include <QHash>
#include <QObject>
#include <QScreen>
#include <QWindow>
#include <QtMath>
#include <algorithm>
#include <optional>

#ifndef Q_OS_WIN
#include "shell/x11_window_manager.h"
#endif

namespace orvanta {
namespace {

// Each screen's scale as the desktop (or the user's QT_ variables) gave it, before any fit: what
// a fit made again later starts from. By name, which outlives a screen unplugged and plugged back.
QHash<QString, double>& ownScales() {
    static QHash<QString, double> scales;
    return scales;
}

double ownScaleOf(const QScreen* screen) {
    return ownScales().value(screen->name(), screen->devicePixelRatio());
}

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// How many of the window system's own pixels a unit takes at `scale` device pixels a unit. They
// are device pixels on X11 and Windows; on Wayland the compositor's scale is Qt's platform part.
double nativePerUnit(const QScreen* screen, double scale) {
    const double platform = screen->handle() ? screen->handle()->devicePixelRatio() : 1;
    return scale / (platform > 0 ? platform : 1);
}

// The free area in the window system's pixels.
QRect freePixelsOf(const QScreen* screen) {
    const QPlatformScreen* platform = screen->handle();
    if (!platform) return {};
    QRect free = platform->availableGeometry();
#ifndef Q_OS_WIN
    if (QGuiApplication::screens().size() > 1) {
        if (const std::optional<QRect> workArea = X11WorkArea()) {
            const QRect onScreen = *workArea & platform->geometry();
            if (!onScreen.isEmpty()) free &= onScreen;
        }
    }
#endif
    if (onWayland() && free == platform->geometry())
        free.setTop(free.top() + qCeil(kBarAllowance * nativePerUnit(screen, ownScaleOf(screen))));
    return free;
}

// Sets the scale Qt gives `screen` to `scale` pixels a unit. Qt multiplies its global factor
// (QT_SCALE_FACTOR) by a factor for the screen (QT_SCREEN_SCALE_FACTORS, or the one its dots per
// inch give) and what the platform itself scales by; the screen's part is the one changed.
bool setScale(QScreen* screen, double scale) {
    const double now = screen->devicePixelRatio();
    if (qFuzzyCompare(now, scale) || now <= 0) return false;
    const double global = QHighDpiScaling::factor(static_cast<const QPlatformScreen*>(nullptr));
    const double screenPart = QHighDpiScaling::factor(screen) / (global > 0 ? global : 1) * scale / now;
    // Qt reads the factors given to screens only once one of them differs from 1: a screen brought
    // to exactly 1 (a 125 % screen too small for the window) is given another factor first.
    if (qFuzzyCompare(screenPart, 1.0)) QHighDpiScaling::setScreenFactor(screen, 2);
    QHighDpiScaling::setScreenFactor(screen, screenPart);
    return true;
}

// The scale that fits a window of `size` in `framePixels` (the window system's) on `screen`,
// from the screen's own.
double fittedScale(const QScreen* screen, QSize size, QMargins framePixels) {
    const double own = ownScaleOf(screen);
    const QRect free = freePixelsOf(screen);
    const double perUnit = nativePerUnit(screen, own);
    if (free.isEmpty() || perUnit <= 0) return own;
    const auto inUnits = [perUnit](int pixels) { return qCeil(pixels / perUnit - 1e-9); };
    const QMargins frame(inUnits(framePixels.left()), inUnits(framePixels.top()), inUnits(framePixels.right()),
                         inUnits(framePixels.bottom()));
    const QRect freeUnits(0, 0, int(free.width() / perUnit), int(free.height() / perUnit));
    return own * FitFactor(size, frame, freeUnits, own);
}

std::optional<QMargins> frameToldInPixels() {
#ifndef Q_OS_WIN
    // A told frame or a window manager that cannot tell holds for the run (asking takes a moment);
    // no window manager is asked about again, as one may be starting with the session.
    static std::optional<std::optional<QMargins>> kept;
    if (kept) return *kept;
    const X11FrameAnswer answer = X11FrameOfNewWindows();
    switch (answer.windowManager) {
        case X11FrameAnswer::WindowManager::NotX11:
            return std::nullopt;
        case X11FrameAnswer::WindowManager::None:
            return QMargins();
        case X11FrameAnswer::WindowManager::Runs:
            break;
    }
    kept = answer.frame;
    return answer.frame;
#else
    return std::nullopt;
#endif
}

void fitScreen(QScreen* screen, QSize size) {
    if (!ownScales().contains(screen->name())) ownScales().insert(screen->name(), screen->devicePixelRatio());
    const double own = ownScaleOf(screen);
    const std::optional<QMargins> told = frameToldInPixels();
    const QMargins frame = told ? *told : kFrameAllowance * nativePerUnit(screen, own);
    setScale(screen, fittedScale(screen, size, frame));
}

}  // namespace

double FitFactor(QSize size, QMargins frame, QRect freeArea, double scale) {
    if (freeArea.isEmpty() || size.isEmpty() || scale <= 0) return 1;
    const QSize room = freeArea.size().shrunkBy(frame);
    const double fit = std::min(double(room.width()) / size.width(), double(room.height()) / size.height());
    return std::min(1.0, std::max(fit, 1 / scale));
}

QRect FreeAreaOf(const QScreen* screen) {
    if (!screen || !screen->handle()) return {};
    return QHighDpi::fromNativePixels(freePixelsOf(screen), screen);
}

QMargins ExpectedFrame(const QScreen* screen) {
    const std::optional<QMargins> told = frameToldInPixels();
    if (!told || !screen) return kFrameAllowance;
    const double scale = nativePerUnit(screen, screen->devicePixelRatio());
    return QMargins(qCeil(told->left() / scale), qCeil(told->top() / scale), qCeil(told->right() / scale),
                    qCeil(told->bottom() / scale));
}

QScreen* ScreenForTheWindow() { return QGuiApplication::primaryScreen(); }

void FitWindowsToScreens(QSize size) {
    if (onWayland()) {
        // The compositor scales each window by the output it shows on, a fraction of the whole
        // scale Qt's screens tell at start (Qt 6.8): a factor for a screen would be lost there. One
        // factor for every window, the one that fits the output the window opens on, is kept.
        if (QScreen* screen = ScreenForTheWindow()) {
            const double own = screen->devicePixelRatio();
            const double fit = fittedScale(screen, size, kFrameAllowance * nativePerUnit(screen, own)) / own;
            if (fit < 1) QHighDpiScaling::setGlobalFactor(QHighDpiScaling::factor(static_cast<const QPlatformScreen*>(nullptr)) * fit);
        }
        return;
    }
    for (QScreen* screen : QGuiApplication::screens()) fitScreen(screen, size);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, qGuiApp, [size](QScreen* screen) { fitScreen(screen, size); });
}

bool RefitScreen(QScreen* screen, QSize size, QMargins frame) {
    if (!screen || onWayland()) return false;
    const double perUnit = nativePerUnit(screen, screen->devicePixelRatio());
    const QMargins framePixels(qCeil(frame.left() * perUnit), qCeil(frame.top() * perUnit),
                               qCeil(frame.right() * perUnit), qCeil(frame.bottom() * perUnit));
    if (!setScale(screen, fittedScale(screen, size, framePixels))) return false;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // Qt 6.6 on keeps each window's scale and learns a new one only as the window moves to another
    // screen: the windows on this one are told (they then get a DevicePixelRatioChange event).
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (window->screen() == screen) QWindowPrivate::get(window)->updateDevicePixelRatio();
#endif
    return true;
}

std::unique_ptr<QObject> WatchFrame(QWindow* window, std::function<void()> changed) {
#ifndef Q_OS_WIN
    return WatchX11Frame(window, std::move(changed));
#else
    Q_UNUSED(window);
    Q_UNUSED(changed);
    return nullptr;
#endif
}

QPoint CentredFramePosition(QSize size, QMargins frame, QRect freeArea) {
    QRect whole(QPoint(0, 0), size.grownBy(frame));
    whole.moveCenter(freeArea.center());
    return QPoint(std::max(whole.left(), freeArea.left()), std::max(whole.top(), freeArea.top()));
}

}  // namespace orvanta
