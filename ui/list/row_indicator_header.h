#pragma once

#include "ui/list/ruled_header.h"

// The list's row header: a small filled triangle at the current row, painted, so it shows the
// same on every machine whatever its fonts hold. Which row is current comes from the model
// (DataSource::kIndicatorRole).
class RowIndicatorHeader : public RuledHeader {
    Q_OBJECT
public:
    explicit RowIndicatorHeader(QWidget* parent = nullptr);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};
