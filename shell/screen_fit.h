#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QScreen;

namespace orvanta {

// What the window system's frame (title bar and borders) may take around a window, in the
// window's units, where the real frame is not known yet: before the window is first shown. Title
// bars are about 20 to 32 units high on the desktops people use.
inline constexpr QMargins kFrameAllowance{8, 32, 8, 8};

// The factor, at most 1, by which a window of `size` must be scaled to lie with its `frame` inside
// the screen's `freeArea` (all in the screen's units), where the screen shows a unit as `scale`
// pixels; 1 where it fits, or where nothing is known of the screen. The frame keeps its pixels as
// the window is scaled. The factor never takes the window below one pixel a unit: smaller, its
// text could not be read (and Qt's widgets are not drawn whole there), so a screen too small for
// the window at that size shows what it can of it.
double FitFactor(QSize size, QMargins frame, QRect freeArea, double scale);

// The part of `screen` windows may take, outside task bars, panels and docks, in the screen's
// units. On X11 with more than one monitor Qt gives the whole monitor; the part of the desktop's
// work area on it is taken instead. Empty where nothing is known.
QRect FreeAreaOf(const QScreen* screen);

// The frame the window system will put around the program's window on `screen`, in the screen's
// units: the one the window manager tells where it can be asked before the window is shown (X11),
// none where no window manager runs, the allowance otherwise.
QMargins ExpectedFrame(const QScreen* screen);

// Scales every window of the program down by the factor that makes a window of `size` and its
// frame fit the primary screen's free area, keeping the factor the screen's scaling gives where it
// fits. Must run before the first window is made.
void FitWindowsToScreen(QSize size);

// Where a window of `size` in `frame` goes to lie at the centre of the screen's free area: the
// frame's top left corner. A window larger than the free area keeps its title bar and left edge
// inside it; the rest goes past the right and bottom edges.
QPoint CentredFramePosition(QSize size, QMargins frame, QRect freeArea);

}  // namespace orvanta
