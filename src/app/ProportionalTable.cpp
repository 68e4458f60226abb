#include "app/ProportionalTable.h"

#include <QResizeEvent>

#include <numeric>

namespace app {

void ProportionalTable::SetRelativeWidths(std::vector<int> widths)
{
    widths_ = std::move(widths);
    fitColumns();
}

void ProportionalTable::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    fitColumns();
}

int ProportionalTable::RowBefore(QPoint pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return rowCount();
    return pos.y() > visualRect(index).center().y() ? index.row() + 1 : index.row();
}

void ProportionalTable::fitColumns()
{
    const int total = std::accumulate(widths_.begin(), widths_.end(), 0);
    for (int column = 0; total > 0 && column < int(widths_.size()); ++column)
        setColumnWidth(column, viewport()->width() * widths_[size_t(column)] / total);
}

} // namespace app
