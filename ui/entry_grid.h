#pragma once

#include <QTableView>

// The entry list. Assistive technology sees it as it is shown: the row indicator and the
// visible columns, not the columns the list hides.
class EntryGrid : public QTableView {
    Q_OBJECT
public:
    explicit EntryGrid(QWidget* parent = nullptr);
};
