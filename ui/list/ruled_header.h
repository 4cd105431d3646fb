#pragma once

#include <QColor>
#include <QHeaderView>

// A header of the list whose sections are ruled off on their right and lower sides by lines of
// whole device pixels in `lineColor` (the skin sets it; no lines where none is set).
class RuledHeader : public QHeaderView {
    Q_OBJECT
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor)
public:
    explicit RuledHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

    QColor lineColor() const { return lineColor_; }
    void setLineColor(const QColor& colour);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    QColor lineColor_;
};
