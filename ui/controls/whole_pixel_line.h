#pragma once

#include <QColor>
#include <QRect>

class QPainter;

// Lines one unit thick drawn on whole device pixels. Drawn by Qt at 125 %, 150 % or 175 %, a line
// of 1.25 pixels covers one pixel or two, or two pixels half, by where it falls: a list's rules
// look unevenly thick and frames soft. These lines are the same number of whole pixels wherever
// they fall: the scale rounded down, but at least one. Rounded down, two lines in neighbouring
// units never share a pixel (at 175 % two 2-pixel lines would need 4 of the 3.5 pixels).
int WholeLinePixels(qreal devicePixelRatio);

// Fills `line`, a rectangle one unit high or one unit wide in the painter's coordinates, with
// `colour` as such a line: it starts at the device pixel where the unit starts, rounded as Qt
// rounds a widget's place, and keeps the line's length.
void FillWholePixelLine(QPainter& painter, const QRect& line, const QColor& colour);

// Fills the `sides` of `rect` (in the painter's coordinates) with such lines: the one unit along
// each side, just inside it, each line's pixels keeping to the rectangle's outer edge.
void FillWholePixelSides(QPainter& painter, const QRect& rect, Qt::Edges sides, const QColor& colour);

// Fills a frame of such lines just inside `rect`, its corners rounded by `radius` units. The curves are drawn soft, as
// curves must be; the straight stretches between them are whole pixels.
void FillWholePixelFrame(QPainter& painter, const QRect& rect, int radius, const QColor& colour);
