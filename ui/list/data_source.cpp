#include "ui/list/data_source.h"

#include "ui/text_conversion.h"

using orvanta::store::Query;

DataSource::DataSource(Query& query, QObject* parent) : QAbstractTableModel(parent), query_(query) {
    query_.SetListener([this](Query::Event e) { queryChanged(e); });
}

DataSource::~DataSource() { query_.SetListener(nullptr); }

void DataSource::queryChanged(Query::Event event) {
    if (event == Query::Event::Scrolled) {
        const int previous = indicatorRow_;
        indicatorRow_ = query_.RecNo();
        if (previous >= 0) emit headerDataChanged(Qt::Vertical, previous, previous);
        if (indicatorRow_ >= 0) emit headerDataChanged(Qt::Vertical, indicatorRow_, indicatorRow_);
        emit currentRowChanged(indicatorRow_);
        return;
    }
    beginResetModel();
    failureShown_ = false;
    indicatorRow_ = query_.Active() ? query_.RecNo() : -1;
    endResetModel();
    emit currentRowChanged(indicatorRow_);
}

int DataSource::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !query_.Active() ? 0 : query_.RecordCount();
}

int DataSource::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !query_.Active() ? 0 : query_.FieldCount();
}

QVariant DataSource::data(const QModelIndex& index, int role) const {
    // Display only: the list has no tooltips, and Qt would render a title as rich text in one.
    if (!index.isValid() || !query_.Active() || role != Qt::DisplayRole) return {};
    try {
        return toQString(query_.FieldText(index.row(), index.column()));
    } catch (const orvanta::store::StoreError& e) {
        // The list asks while it paints, where an exception must not pass through the painting
        // code: the cell stays empty and the message goes to the default handler once per result.
        if (!failureShown_) {
            failureShown_ = true;
            const std::string message = e.what();
            QMetaObject::invokeMethod(
                const_cast<DataSource*>(this), [message] { throw orvanta::store::StoreError(message); },
                Qt::QueuedConnection);
        }
        return {};
    }
}

QVariant DataSource::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!query_.Active()) return {};
    if (orientation == Qt::Horizontal) {
        if (role != Qt::DisplayRole) return {};
        return section < query_.FieldCount() ? toQString(query_.FieldName(section)) : QVariant();
    }
    // The row indicator: a mark on the current row, nothing elsewhere. Read aloud, each row header
    // is the row's number; the current row is told by the selection, not by a glyph.
    if (role == kIndicatorRole) return section == indicatorRow_;
    if (role == Qt::AccessibleTextRole) return QString::number(section + 1);
    return {};
}
