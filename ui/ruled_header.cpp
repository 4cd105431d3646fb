#include "ui/ruled_header.h"

#include <QPainter>

#include "ui/whole_pixel_line.h"

RuledHeader::RuledHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {}

void RuledHeader::setLineColor(const QColor& colour) {
    lineColor_ = colour;
    // Sections are painted on the viewport, a child widget, so that is what must be updated.
    viewport()->update();
}

void RuledHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->save();
    painter->setClipRect(rect);  // the style may leave its own clip behind
    FillWholePixelLine(*painter, QRect(rect.right(), rect.top(), 1, rect.height()), lineColor_);
    FillWholePixelLine(*painter, QRect(rect.left(), rect.bottom(), rect.width(), 1), lineColor_);
    painter->restore();
}
