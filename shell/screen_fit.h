#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>

class QObject;
class QScreen;
class QWindow;

namespace orvanta {

// What the window system's frame (title bar and borders) may take around a window, in the
// window's units, where the real frame is not known yet: before the window is first shown. Title
// bars are about 20 to 32 units high on the desktops people use.
inline constexpr QMargins kFrameAllowance{8, 32, 8, 8};

// The room kept for the desktop's bars where the window system tells no free area (Wayland), in
// units: one bar at the top or the bottom as high as KDE's (44) or GNOME's (32) and sway's.
inline constexpr int kBarAllowance = 48;

// The factor, at most 1, by which a window of `size` must be scaled to lie with its `frame` inside
// the screen's `freeArea` (all in the screen's units), where the screen shows a unit as `scale`
// pixels; 1 where it fits, or where nothing is known of the screen. The frame keeps its pixels as
// the window is scaled. The factor never takes the window below one pixel a unit: smaller, its
// text could not be read (and Qt's widgets are not drawn whole there), so a screen too small for
// the window at that size shows what it can of it.
double FitFactor(QSize size, QMargins frame, QRect freeArea, double scale);

// The part of `screen` windows may take, outside task bars, panels and docks, in the screen's
// units. On X11 with more than one monitor Qt gives the whole monitor; the part of the desktop's
// work area on it is taken instead. On Wayland, which tells no free area, room is kept for a bar.
// Empty where nothing is known.
QRect FreeAreaOf(const QScreen* screen);

// The frame the window system will put around the program's window on `screen`, in the screen's
// units: the one the window manager tells where it can be asked before the window is shown (X11),
// none where no window manager runs (yet: one that starts later is asked on the next call), the
// allowance otherwise.
QMargins ExpectedFrame(const QScreen* screen);

// Where the program's window opens: the primary screen, as the desktop centres a window that asks
// to be centred (the pointer is not known everywhere, and not at all on Wayland). Null without one.
QScreen* ScreenForTheWindow();

// Scales windows on each screen down, screen by screen, by the factor that makes a window of
// `size` and the frame the window manager will draw fit that screen's free area, keeping the
// scale the screen has where it fits; screens connected later get theirs as they come. On Wayland,
// where the compositor gives each window its scale, one factor for all: the one for the screen the
// window opens on. Run before the first window is made.
void FitWindowsToScreens(QSize size);

// Fits windows of `size` on `screen` anew for `frame` (in the screen's units), as the window
// system now tells it or the free area now is: from the scale the screen had before any fit, never
// below one pixel a unit. Returns whether the screen's scale changed (never on Wayland).
bool RefitScreen(QScreen* screen, QSize size, QMargins frame);

// Calls `changed` (from the event loop) when the window system puts `window` into a frame after it
// was shown, or tells it a new frame, or a new work area: on X11, where a window manager may start
// after the window and a panel may come after a monitor is unplugged. Nothing elsewhere, where the
// frame is known before the window is shown. Ends with the object.
std::unique_ptr<QObject> WatchFrame(QWindow* window, std::function<void()> changed);

// Where a window of `size` in `frame` goes to lie at the centre of the screen's free area: the
// frame's top left corner. A window larger than the free area keeps its title bar and left edge
// inside it; the rest goes past the right and bottom edges.
QPoint CentredFramePosition(QSize size, QMargins frame, QRect freeArea);

}  // namespace orvanta
