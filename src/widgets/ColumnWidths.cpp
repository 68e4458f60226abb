#include "widgets/ColumnWidths.h"

#include "widgets/LayoutSize.h"

#include <QHeaderView>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTableWidget>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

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

namespace {

// The height a control put in a cell needs to show its text: a multi-line text its first line.
int ControlHeight(const QWidget& control)
{
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(&control))
        return text->fontMetrics().lineSpacing() + 2 * text->frameWidth()
               + 2 * static_cast<int>(std::ceil(text->document()->documentMargin()));
    return control.minimumSizeHint().height();
}

} // namespace

void FitRowsToFont(QTableWidget& table, int layoutHeight)
{
    // A table with controls in its cells leaves its headers at the font they had when the
    // standard font changed; a header without a font of its own takes the table's again.
    for (QHeaderView* header : {table.horizontalHeader(), table.verticalHeader()})
        if (header->font().resolveMask() == 0 && header->font() != table.font())
            header->setFont(QFont());
    const int margin = table.style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, &table) + 1;
    int height = std::max(static_cast<int>(std::lround(layoutHeight * LayoutZoom(table.font()))),
                          table.fontMetrics().height() + 2 * margin);
    for (int row = 0; row < table.rowCount(); ++row)
        for (int column = 0; column < table.columnCount(); ++column)
            if (const QWidget* control = table.cellWidget(row, column))
                height = std::max(height, ControlHeight(*control));
    height += table.showGrid() ? 1 : 0;
    QHeaderView& rows = *table.verticalHeader();
    if (rows.minimumSectionSize() > height)
        rows.setMinimumSectionSize(height);
    rows.setDefaultSectionSize(height);
}

} // namespace widgets
