#include "ui/whole_pixel_line.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

int WholeLinePixels(qreal devicePixelRatio) {
    return std::max(1, int(std::floor(devicePixelRatio + 0.25)));
}

void FillWholePixelLine(QPainter& painter, const QRect& line, const QColor& colour) {
    if (line.isEmpty() || !colour.isValid()) return;
    const QTransform toDevice = painter.deviceTransform();
    const QRectF device = toDevice.mapRect(QRectF(line));
    const auto pixel = [](qreal at) { return int(std::floor(at + 0.5)); };
    const int thickness = WholeLinePixels(std::abs(toDevice.m11()));
    QRect band;
    if (line.height() == 1)  // across
        band = QRect(QPoint(pixel(device.left()), pixel(device.top())),
                     QSize(pixel(device.right()) - pixel(device.left()), thickness));
    else  // down
        band = QRect(QPoint(pixel(device.left()), pixel(device.top())),
                     QSize(thickness, pixel(device.bottom()) - pixel(device.top())));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Coordinates in device pixels: what maps them there is taken back out of the transform.
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    painter.fillRect(band, colour);
    painter.restore();
}

void FillWholePixelSides(QPainter& painter, const QRect& rect, Qt::Edges sides, const QColor& colour) {
    if (sides & Qt::TopEdge) FillWholePixelLine(painter, QRect(rect.left(), rect.top(), rect.width(), 1), colour);
    if (sides & Qt::BottomEdge) FillWholePixelLine(painter, QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
    if (sides & Qt::LeftEdge) FillWholePixelLine(painter, QRect(rect.left(), rect.top(), 1, rect.height()), colour);
    if (sides & Qt::RightEdge) FillWholePixelLine(painter, QRect(rect.right(), rect.top(), 1, rect.height()), colour);
}
