// The list's lines: its frame, the rules between its cells, the corners' lines.
#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

#include "ui/list/entry_grid.h"
#include "ui/controls/whole_pixel_line.h"

void EntryGrid::initialiseLines() {
    // The view keeps its one unit between cells, drawn here instead of by the view's own pen.
    setGridStyle(Qt::NoPen);
    corner_ = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (corner_) corner_->installEventFilter(this);
}

void EntryGrid::setFrameColor(const QColor& colour) {
    frameColor_ = colour;
    update();
}

void EntryGrid::setScrollCornerLineColor(const QColor& colour) {
    scrollCornerLineColor_ = colour;
    update();
}

QRect EntryGrid::scrollCorner() const {
    const QScrollBar* down = verticalScrollBar();
    const QScrollBar* across = horizontalScrollBar();
    if (!down->isVisible() || !across->isVisible()) return {};
    return QRect(down->mapTo(this, QPoint(0, 0)).x(), across->mapTo(this, QPoint(0, 0)).y(), down->width(),
                 across->height());
}

bool EntryGrid::event(QEvent* event) {
    const bool handled = QTableView::event(event);
    if (event->type() != QEvent::Paint) return handled;
    QPainter painter(this);
    // The scroll bars' corner (its face painted with the frame), then the frame over its right and
    // lower sides; the cells paint their own.
    const QRect corner = scrollCorner();
    if (scrollCornerLineColor_.isValid() && !corner.isEmpty())
        FillWholePixelSides(painter, corner, Qt::TopEdge | Qt::LeftEdge, scrollCornerLineColor_);
    if (frameColor_.isValid())
        FillWholePixelSides(painter, rect(), Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge, frameColor_);
    return handled;
}

void EntryGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (!showGrid() || !model()) return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor colour = QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    QPainter painter(viewport());
    // Under each row and beside each column, as far as the cells reach.
    const int cellsRight = std::min(viewport()->width(), horizontalHeader()->length() - horizontalHeader()->offset());
    const int cellsBottom = std::min(viewport()->height(), verticalHeader()->length() - verticalHeader()->offset());
    const QRect dirty = event->rect();
    const int firstRow = std::max(0, rowAt(dirty.top()));
    const int lastRow = rowAt(dirty.bottom()) < 0 ? model()->rowCount() - 1 : rowAt(dirty.bottom());
    for (int row = firstRow; row <= lastRow; ++row) {
        if (isRowHidden(row)) continue;
        const int y = rowViewportPosition(row) + rowHeight(row) - 1;
        if (y > cellsBottom) break;
        FillWholePixelLine(painter, QRect(0, y, cellsRight, 1), colour);
    }
    for (int column = 0; column < model()->columnCount(); ++column) {
        if (isColumnHidden(column)) continue;
        const int x = columnViewportPosition(column) + columnWidth(column) - 1;
        if (x >= 0 && x < viewport()->width()) FillWholePixelLine(painter, QRect(x, 0, 1, cellsBottom), colour);
    }
}

bool EntryGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == corner_ && event->type() == QEvent::Paint) {
        // The corner as its style draws it, then its lines, as the headers draw theirs.
        static_cast<QObject*>(corner_)->event(event);
        QPainter painter(corner_);
        const QColor colour = horizontalHeader()->property("lineColor").value<QColor>();
        FillWholePixelSides(painter, corner_->rect(), Qt::RightEdge | Qt::BottomEdge, colour);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}
