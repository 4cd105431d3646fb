#include "ui/controls/whole_pixel_line.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {

// The device pixel where a widget's coordinate falls, rounded as Qt rounds a widget's place.
int pixel(qreal at) {
    return int(std::floor(at + 0.5));
}

// Runs `fill` with the painter's coordinates in device pixels (what maps them there is taken back
// out of the transform) and with antialiasing as asked.
template <typename Fill>
void inDevicePixels(QPainter& painter, bool antialiased, Fill fill) {
    const QTransform toDevice = painter.deviceTransform();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    fill();
    painter.restore();
}

// Which edge of its unit a line's pixels keep to: a side of a rectangle keeps to the rectangle's
// outer edge, so a frame's lines meet at its corners and none reaches past it.
enum class Anchor { Start, End };

// Fills `line`, one unit high or one unit wide, as a line of whole pixels, keeping its length.
void fillBand(QPainter& painter, const QRect& line, Anchor anchor, const QColor& colour) {
    if (line.isEmpty() || !colour.isValid()) return;
    const QTransform toDevice = painter.deviceTransform();
    const QRectF device = toDevice.mapRect(QRectF(line));
    const int thickness = WholeLinePixels(std::abs(toDevice.m11()));
    const int left = pixel(device.left()), top = pixel(device.top()), right = pixel(device.right()),
              bottom = pixel(device.bottom());
    const QRect band = line.height() == 1  // across, else down
                           ? QRect(left, anchor == Anchor::Start ? top : bottom - thickness, right - left, thickness)
                           : QRect(anchor == Anchor::Start ? left : right - thickness, top, thickness, bottom - top);
    inDevicePixels(painter, false, [&] { painter.fillRect(band, colour); });
}

}  // namespace

int WholeLinePixels(qreal devicePixelRatio) {
    // A hair above the scale: 2 set as 1.9999999 is still 2.
    return std::max(1, int(std::floor(devicePixelRatio + 1e-6)));
}

void FillWholePixelLine(QPainter& painter, const QRect& line, const QColor& colour) {
    fillBand(painter, line, Anchor::Start, colour);
}

void FillWholePixelSides(QPainter& painter, const QRect& rect, Qt::Edges sides, const QColor& colour) {
    if (sides & Qt::TopEdge) fillBand(painter, QRect(rect.left(), rect.top(), rect.width(), 1), Anchor::Start, colour);
    if (sides & Qt::BottomEdge)
        fillBand(painter, QRect(rect.left(), rect.bottom(), rect.width(), 1), Anchor::End, colour);
    if (sides & Qt::LeftEdge)
        fillBand(painter, QRect(rect.left(), rect.top(), 1, rect.height()), Anchor::Start, colour);
    if (sides & Qt::RightEdge)
        fillBand(painter, QRect(rect.right(), rect.top(), 1, rect.height()), Anchor::End, colour);
}

void FillWholePixelFrame(QPainter& painter, const QRect& rect, int radius, const QColor& colour) {
    if (rect.isEmpty() || !colour.isValid()) return;
    if (radius <= 0) {
        FillWholePixelSides(painter, rect, Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge, colour);
        return;
    }
    const QTransform toDevice = painter.deviceTransform();
    const qreal scale = std::abs(toDevice.m11());
    const QRectF device = toDevice.mapRect(QRectF(rect));
    const QRectF outer(QPointF(pixel(device.left()), pixel(device.top())),
                       QPointF(pixel(device.right()), pixel(device.bottom())));
    const int thickness = WholeLinePixels(scale);
    const qreal outerRadius = radius * scale;
    QPainterPath frame;  // filled odd-even: the ring between the two
    frame.addRoundedRect(outer, outerRadius, outerRadius);
    const QRectF inner = outer.adjusted(thickness, thickness, -thickness, -thickness);
    if (inner.isValid()) {
        const qreal innerRadius = std::max<qreal>(0, outerRadius - thickness);
        frame.addRoundedRect(inner, innerRadius, innerRadius);
    }
    inDevicePixels(painter, true, [&] { painter.fillPath(frame, colour); });
}
