#include "widgets/ColumnWidths.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace widgets {

void SetColumnWidths(QTableWidget& table, std::initializer_list<int> widths)
{
    int column = 0;
    for (const int width : widths) {
        if (column >= table.columnCount())
            break;
        table.setColumnWidth(column, std::max(width, table.horizontalHeader()->sectionSizeHint(column)));
        ++column;
    }
}

void FitColumnsToContents(QTableWidget& table)
{
    const QAbstractItemView& view = table;
    for (int column = 0; column < table.columnCount(); ++column) {
        if (table.isColumnHidden(column))
            continue;
        const int need = std::max(table.horizontalHeader()->sectionSizeHint(column), view.sizeHintForColumn(column));
        if (table.columnWidth(column) < need)
            table.setColumnWidth(column, need);
    }
}

} // namespace widgets
