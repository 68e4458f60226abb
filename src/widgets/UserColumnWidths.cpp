/*
 * Remembers the last width the user dragged for a column and sets it again after the program's own
 * sizing. Both arrive through the same sectionResized signal, and sizing_ tells them apart, so the
 * program's sizing has to run inside Fit or Reset.
 */
#include "widgets/UserColumnWidths.h"

#include <QHeaderView>
#include <QTableWidget>

namespace widgets {

UserColumnWidths::UserColumnWidths(QTableWidget& table) : QObject(&table), table_(table)
{
    connect(table.horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { noteResized(column, width); });
}

void UserColumnWidths::noteResized(int column, int width)
{
    const QHeaderView& header = *table_.horizontalHeader();
    // The program's sizing, a hidden column and a column that follows the table's width are no
    // choice of the user.
    if (sizing_ || width <= 0 || table_.isColumnHidden(column) || header.sectionResizeMode(column) != QHeaderView::Interactive
        || (header.stretchLastSection() && column == header.logicalIndex(header.count() - 1)))
        return;
    widths_[column] = width;
}

void UserColumnWidths::Fit(const std::function<void()>& size)
{
    sizing_ = true;
    size();
    // A width whose column is gone stays stored and applies again once the table has that column.
    for (const auto& [column, width] : widths_)
        if (column < table_.columnCount())
            table_.setColumnWidth(column, width);
    sizing_ = false;
}

void UserColumnWidths::Reset(const std::function<void()>& size)
{
    // Cleared first, so that Fit finds nothing to give back.
    widths_.clear();
    Fit(size);
}

} // namespace widgets
