#pragma once

#include <QAccessible>
#include <QColor>
#include <QTableView>

// The entry list. Assistive technology sees it as it is shown: the row indicator and the
// visible columns, not the columns the list hides; the focus and selection it is told of name
// the cells of that same table. Its frame (in `frameColor`, which the skin sets), the rules
// between its cells and the lines of its corner are drawn on whole device pixels, so they keep one
// thickness at every display scaling.
//
// With the keyboard it is one stop in the window's tab order, as the grid it stands for: Tab and
// Shift+Tab move from cell to cell and, past the last cell or before the first, on to the next or
// the previous control (never round to the list's other end); Ctrl+Tab and Ctrl+Shift+Tab leave
// it from any cell. Enter, keypad Enter and Space on a row are the keyboard's click on it.
class EntryGrid : public QTableView {
    Q_OBJECT
    Q_PROPERTY(QColor frameColor READ frameColor WRITE setFrameColor)
    Q_PROPERTY(QColor scrollCornerLineColor READ scrollCornerLineColor WRITE setScrollCornerLineColor)
public:
    explicit EntryGrid(QWidget* parent = nullptr);

    QColor frameColor() const { return frameColor_; }
    void setFrameColor(const QColor& colour);
    // The top and left lines of the square where the two scroll bars meet (its right and lower
    // sides are the frame); the skin gives the square its face.
    QColor scrollCornerLineColor() const { return scrollCornerLineColor_; }
    void setScrollCornerLineColor(const QColor& colour);

signals:
    // Enter, keypad Enter or Space on the row of index: what a click on that row does.
    void rowActivatedByKey(const QModelIndex& index);

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void initialiseLines();
    // Where the two scroll bars meet, in the list's coordinates; empty unless both are shown.
    QRect scrollCorner() const;
    // Sends an event about the cell a user reaches in this row: the first visible column.
    void notifyRow(QAccessible::Event type, int row);

    int focusedRow_ = -1;  // the row last told as focused since the list took the focus
    QColor frameColor_;
    QColor scrollCornerLineColor_;
    QWidget* corner_ = nullptr;  // the button where the column titles and the row indicator meet
};
