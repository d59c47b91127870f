#pragma once

#include <QHeaderView>
#include <functional>

// The narrow column at the left of a data grid that marks the current row: an arrow while
// browsing, an I-beam while the row is being edited, a star for a new row. It never asks
// the model for row titles, so a grid of a million rows costs nothing here.
class TGridIndicator : public QHeaderView {
    Q_OBJECT

public:
    enum class TMark { None, Browse, Edit, Insert };
    // The current row and how to mark it.
    using TCurrent = std::function<std::pair<int, TMark>()>;

    TGridIndicator(QWidget* parent, TCurrent current);

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    TCurrent current_;
};
