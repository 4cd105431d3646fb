#include "ui/list/ruled_header.h"

#include <QPainter>

#include "ui/controls/whole_pixel_line.h"

RuledHeader::RuledHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {}

void RuledHeader::setLineColor(const QColor& colour) {
    lineColor_ = colour;
    viewport()->update();
}

void RuledHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->save();
    painter->setClipRect(rect);  // the style may leave its own clip behind
    FillWholePixelSides(*painter, rect, Qt::RightEdge | Qt::BottomEdge, lineColor_);
    painter->restore();
}
