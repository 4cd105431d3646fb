#pragma once

#include <QMargins>
#include <QRect>
#include <optional>

namespace orvanta {

// What the X11 window manager tells of the desktop, in the X server's pixels. Both are nothing
// where the program does not run on X11 or the window manager does not say.

// The desktop's work area, outside panels and docks: one rectangle across all monitors.
std::optional<QRect> X11WorkArea();

// The frame (title bar and borders) the window manager puts around a new window of fixed size,
// asked before any window of the program exists. No frame where no window manager runs.
std::optional<QMargins> X11FrameOfNewWindows();

}  // namespace orvanta
