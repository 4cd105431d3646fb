#include "ui/list/row_indicator_header.h"

#include <QPainter>
#include <QPolygon>

#include "ui/list/data_source.h"

RowIndicatorHeader::RowIndicatorHeader(QWidget* parent) : RuledHeader(Qt::Vertical, parent) {
    setHighlightSections(false);
}

void RowIndicatorHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    RuledHeader::paintSection(painter, rect, logicalIndex);
    if (!model() || !model()->headerData(logicalIndex, Qt::Vertical, DataSource::kIndicatorRole).toBool()) return;
    // Pointing right, 4 pixels wide and 7 high, centred in the section.
    const int height = 7, width = 4;
    const QPoint start(rect.left() + (rect.width() - width) / 2, rect.top() + (rect.height() - height) / 2);
    const QPolygon triangle{start, start + QPoint(0, height - 1), start + QPoint(width - 1, height / 2)};
    painter->save();
    painter->setClipRect(rect);  // the style may leave its own clip behind
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(palette().color(QPalette::WindowText));
    painter->setBrush(palette().color(QPalette::WindowText));
    painter->drawPolygon(triangle);
    painter->restore();
}
