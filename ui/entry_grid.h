#pragma once

#include <QAccessible>
#include <QColor>
#include <QTableView>

// The entry list. Assistive technology sees it as it is shown: the row indicator and the
// visible columns, not the columns the list hides; the focus and selection it is told of name
// the cells of that same table. Its frame (in `frameColor`, which the skin sets), the rules
// between its cells and the lines of its corner are drawn on whole device pixels, so they keep one
// thickness at every display scaling.
class EntryGrid : public QTableView {
    Q_OBJECT
    Q_PROPERTY(QColor frameColor READ frameColor WRITE setFrameColor)
public:
    explicit EntryGrid(QWidget* parent = nullptr);

    QColor frameColor() const { return frameColor_; }
    void setFrameColor(const QColor& colour);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void initialiseLines();
    // Sends an event about the cell a user reaches in this row: the first visible column.
    void notifyRow(QAccessible::Event type, int row);

    int focusedRow_ = -1;  // the row last told as focused since the list took the focus
    QColor frameColor_;
    QWidget* corner_ = nullptr;  // the button where the column titles and the row indicator meet
};
