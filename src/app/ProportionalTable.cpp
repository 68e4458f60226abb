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

void ProportionalTable::fitColumns()
{
    const int total = std::accumulate(widths_.begin(), widths_.end(), 0);
    for (int column = 0; total > 0 && column < int(widths_.size()); ++column)
        setColumnWidth(column, viewport()->width() * widths_[size_t(column)] / total);
}

} // namespace app
