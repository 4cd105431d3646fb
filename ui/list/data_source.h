#pragma once

#include <QAbstractTableModel>

#include "store/query.h"

// Binds the query to the list: one column per result field, rebuilt whenever the query opens,
// and one current row shared both ways. It answers only for the rows the view asks for, so a
// result of any size costs the view nothing up front.
class DataSource : public QAbstractTableModel {
    Q_OBJECT
public:
    // Vertical header data: true for the current row, which the row header marks. Its display text
    // is empty, for the mark is painted; its accessible text (Qt::AccessibleTextRole) is the row's
    // number, from 1.
    static constexpr int kIndicatorRole = Qt::UserRole + 1;

    DataSource(orvanta::store::Query& query, QObject* parent = nullptr);
    ~DataSource() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The query's current row moved (or the query reopened); -1 when it has no row.
    void currentRowChanged(int row);

private:
    void queryChanged(orvanta::store::Query::Event event);

    orvanta::store::Query& query_;
    int indicatorRow_ = -1;
    mutable bool failureShown_ = false;  // a read failed while painting, and has been reported
};
