#pragma once

#include <QMargins>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QWindow;

namespace orvanta {

// What the X11 window manager tells of the desktop, in the X server's pixels. Both are nothing
// where the program does not run on X11 or the window manager does not say.

// The desktop's work area, outside panels and docks: one rectangle across all monitors.
std::optional<QRect> X11WorkArea();

// The frame (title bar and borders) the window manager puts around a new window of fixed size,
// asked before the program's window is shown.
struct X11FrameAnswer {
    enum class WindowManager { NotX11, None, Runs } windowManager = WindowManager::NotX11;
    std::optional<QMargins> frame;  // as a running window manager tells it; nothing where it does not
};
X11FrameAnswer X11FrameOfNewWindows();

// Calls `changed` (from the event loop) each time the window manager takes `window` into a frame of
// its own or tells a new frame for it (what happens when a window manager starts after the window
// was shown), and each time it tells a new work area (a panel come, gone or moved). Nothing where
// the program does not run on X11. The watch ends with the object returned.
std::unique_ptr<QObject> WatchX11Frame(QWindow* window, std::function<void()> changed);

}  // namespace orvanta
