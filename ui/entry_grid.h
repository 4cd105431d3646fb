#pragma once

#include <QAccessible>
#include <QTableView>

// The entry list. Assistive technology sees it as it is shown: the row indicator and the
// visible columns, not the columns the list hides; the focus and selection it is told of name
// the cells of that same table.
class EntryGrid : public QTableView {
    Q_OBJECT
public:
    explicit EntryGrid(QWidget* parent = nullptr);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // Sends an event about the cell a user reaches in this row: the first visible column.
    void notifyRow(QAccessible::Event type, int row);

    int focusedRow_ = -1;  // the row last told as focused since the list took the focus
};
