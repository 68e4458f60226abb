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

} // namespace widgets
