#include "ui/list/entry_grid.h"

#include <QAccessibleWidget>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QTableView>
#include <map>

namespace {

constexpr int kRowHeader = -1;     // column of a row's indicator
constexpr int kColumnHeader = -1;  // row of a column's title

// The model columns the view shows, in order.
QList<int> visibleColumns(const QTableView* view) {
    QList<int> columns;
    if (!view->model()) return columns;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        if (!view->isColumnHidden(c)) columns << c;
    return columns;
}

int modelRows(const QTableView* view) { return view->model() ? view->model()->rowCount() : 0; }

// The list's children are the column titles first, then each row's indicator followed by its
// visible cells. The number of a place (row, model column), or -1 where nothing is shown.
int childIndex(const QTableView* view, int row, int column) {
    const QList<int> visible = visibleColumns(view);
    const int columns = int(visible.size());
    const int shown = int(visible.indexOf(column));  // -1 for the row indicator or a hidden column
    if (row == kColumnHeader) return shown;
    if (column == kRowHeader) return columns + row * (1 + columns);
    return shown < 0 ? -1 : columns + row * (1 + columns) + 1 + shown;
}

// The cell of a row that stands for the row when the user reaches it: its first shown column.
int rowCellColumn(const QTableView* view) { return visibleColumns(view).value(0, -1); }

class GridAccessible;

// One cell, column title or row indicator, read live from the model. A cell's press action
// ("activate" to a screen reader) does what a click on its row does.
class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface, public QAccessibleActionInterface {
public:
    GridCellAccessible(QTableView* view, int row, int column) : view_(view), row_(row), column_(column) {}

    bool isValid() const override {
        if (!view_ || !view_->model()) return false;
        const bool rowOk = row_ == kColumnHeader || row_ < modelRows(view_);
        const bool columnOk = column_ == kRowHeader || visibleColumns(view_).contains(column_);
        return rowOk && columnOk;
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return {};
        QAbstractItemModel* model = view_->model();
        if (row_ == kColumnHeader) return model->headerData(column_, Qt::Horizontal).toString();
        if (column_ == kRowHeader) return model->headerData(row_, Qt::Vertical, Qt::AccessibleTextRole).toString();
        return model->index(row_, column_).data().toString();
    }
    QAccessible::Role role() const override {
        if (row_ == kColumnHeader) return QAccessible::ColumnHeader;
        if (column_ == kRowHeader) return QAccessible::RowHeader;
        return QAccessible::Cell;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (role() != QAccessible::Cell || !isValid()) return s;
        s.selectable = s.focusable = true;
        s.selected = isSelected();
        s.focused = view_->hasFocus() && view_->currentIndex().row() == row_ && column_ == rowCellColumn(view_);
        s.invisible = !view_->viewport()->rect().intersects(view_->visualRect(view_->model()->index(row_, column_)));
        return s;
    }
    QRect rect() const override {
        if (!isValid()) return {};
        QRect area;
        if (row_ == kColumnHeader) {
            const QHeaderView* h = view_->horizontalHeader();
            area = QRect(h->mapToGlobal(QPoint(h->sectionViewportPosition(column_), 0)), QSize(h->sectionSize(column_), h->height()));
        } else if (column_ == kRowHeader) {
            const QHeaderView* h = view_->verticalHeader();
            area = QRect(h->mapToGlobal(QPoint(0, h->sectionViewportPosition(row_))), QSize(h->width(), h->sectionSize(row_)));
        } else {
            const QRect cell = view_->visualRect(view_->model()->index(row_, column_));
            area = QRect(view_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
        }
        return area;
    }
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface*>(this);
        if (t == QAccessible::ActionInterface && role() == QAccessible::Cell) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& action) override {
        if (action != pressAction() || !isValid() || role() != QAccessible::Cell) return;
        const QModelIndex index = view_->model()->index(row_, column_);
        view_->setCurrentIndex(index);
        emit static_cast<EntryGrid*>(view_.data())->rowActivatedByKey(index);
    }

    bool isSelected() const override {
        return row_ >= 0 && view_ && view_->selectionModel() && view_->selectionModel()->isRowSelected(row_, {});
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_ == kRowHeader ? -1 : int(visibleColumns(view_).indexOf(column_)); }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<QTableView> view_;
    int row_;
    int column_;
};

// The list: a table of its visible columns. Children are the column titles first, then each
// row's indicator followed by its visible cells.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit GridAccessible(QTableView* view) : QAccessibleWidget(view, QAccessible::Table) {}
    ~GridAccessible() override {
        for (const auto& [key, id] : cells_) QAccessible::deleteAccessibleInterface(id);
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The keyboard focus is told once: on the current row's cell while there is one, as the
    // cells tell it, and on the list itself only where it has none.
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (view()->currentIndex().isValid() && rowCellColumn(view()) >= 0) s.focused = false;
        return s;
    }

    int childCount() const override {
        const int columns = int(visibleColumns(view()).size());
        return columns + modelRows(view()) * (1 + columns);
    }
    QAccessibleInterface* child(int index) const override {
        const int columns = int(visibleColumns(view()).size());
        if (index < 0 || index >= childCount()) return nullptr;
        if (index < columns) return cell(kColumnHeader, visibleColumns(view()).at(index));
        const int row = (index - columns) / (1 + columns), within = (index - columns) % (1 + columns);
        return cell(row, within == 0 ? kRowHeader : visibleColumns(view()).at(within - 1));
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [key, id] : cells_)
            if (QAccessible::accessibleInterface(id) == child) return childIndex(view(), key.first, key.second);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(at);
        return index.isValid() && !view()->isColumnHidden(index.column()) ? cell(index.row(), index.column()) : nullptr;
    }

    // Table
    QAccessibleInterface* cellAt(int row, int column) const override {
        const QList<int> visible = visibleColumns(view());
        if (row < 0 || row >= modelRows(view()) || column < 0 || column >= visible.size()) return nullptr;
        return cell(row, visible.at(column));
    }
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QString columnDescription(int column) const override {
        const QList<int> visible = visibleColumns(view());
        return column >= 0 && column < visible.size() ? view()->model()->headerData(visible.at(column), Qt::Horizontal).toString()
                                                      : QString();
    }
    QString rowDescription(int row) const override {
        return view()->model() ? view()->model()->headerData(row, Qt::Vertical).toString() : QString();
    }
    int columnCount() const override { return int(visibleColumns(view()).size()); }
    int rowCount() const override { return modelRows(view()); }
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (int row : selectedRows())
            for (int column = 0; column < columnCount(); ++column) cells << cellAt(row, column);
        return cells;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        QList<int> rows;
        if (view()->selectionModel())
            for (const QModelIndex& index : view()->selectionModel()->selectedRows()) rows << index.row();
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override {
        return view()->selectionModel() && view()->selectionModel()->isRowSelected(row, {});
    }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    QTableView* view() const { return static_cast<QTableView*>(widget()); }

    // Cells keep one interface each for the life of the list, so assistive technology sees
    // the same object for the same place.
    QAccessibleInterface* cell(int row, int column) const {
        auto& id = cells_[{row, column}];
        if (!id) id = QAccessible::registerAccessibleInterface(new GridCellAccessible(view(), row, column));
        return QAccessible::accessibleInterface(id);
    }

    mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
};

QAccessibleInterface* gridAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String("EntryGrid") || !object) return nullptr;
    return new GridAccessible(static_cast<EntryGrid*>(object));
}

}  // namespace

EntryGrid::EntryGrid(QWidget* parent) : QTableView(parent) {
    QAccessible::installFactory(gridAccessible);  // Qt keeps one entry per factory
    initialiseLines();
}

// Tab goes from cell to cell as the list lays them out, rows of visible columns; from the last
// cell on (or back from the first) the focus leaves the list along the window's tab order,
// where the table view would go round to its other end.
bool EntryGrid::focusNextPrevChild(bool next) {
    const QModelIndex current = currentIndex();
    const QList<int> columns = visibleColumns(this);
    const int rows = modelRows(this);
    const bool atTheEnd = !current.isValid() || rows == 0 || columns.isEmpty() ||
                          (next ? current.row() >= rows - 1 && current.column() == columns.last()
                                : current.row() <= 0 && current.column() == columns.first());
    if (atTheEnd) return QWidget::focusNextPrevChild(next);
    return QTableView::focusNextPrevChild(next);
}

void EntryGrid::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Qt's way out of a control that takes Tab itself.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (modifiers & Qt::ControlModifier)) {
        QWidget::focusNextPrevChild(key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
        event->accept();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && modifiers == Qt::NoModifier &&
        currentIndex().isValid()) {
        emit rowActivatedByKey(currentIndex());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// The table view's own events number cells by every model column, hidden ones included, so they
// would name other cells of this table: these take their place.
void EntryGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // The keyboard focus is where the user is: a row reached from a button is told as selected.
    if (current.isValid() && hasFocus()) notifyRow(QAccessible::Focus, current.row());
    QAbstractItemView::currentChanged(current, previous);
}

void EntryGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    // One event a row, whichever of its columns the change covers.
    const auto notifyRows = [this](const QItemSelection& selection, QAccessible::Event type) {
        QList<int> rows;
        for (const QModelIndex& index : selection.indexes())
            if (!rows.contains(index.row())) rows << index.row();
        for (int row : rows) notifyRow(type, row);
    };
    notifyRows(deselected, QAccessible::SelectionRemove);
    notifyRows(selected, QAccessible::SelectionAdd);
    QAbstractItemView::selectionChanged(selected, deselected);
}

// The list taking the focus lands on its current row. The list's own focus event goes out after
// this handler, so the row is told once that is done, unless a click told a row already.
void EntryGrid::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    focusedRow_ = -1;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus() && currentIndex().isValid() && focusedRow_ != currentIndex().row())
                notifyRow(QAccessible::Focus, currentIndex().row());
        },
        Qt::QueuedConnection);
}

void EntryGrid::notifyRow(QAccessible::Event type, int row) {
    if (!QAccessible::isActive() || !model()) return;
    const int child = childIndex(this, row, rowCellColumn(this));
    if (child < 0) return;
    if (type == QAccessible::Focus) focusedRow_ = row;
    QAccessibleEvent event(this, type);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}
