#include "widgets/ColumnWidths.h"

#include "widgets/LayoutSize.h"

#include <QComboBox>
#include <QHeaderView>
#include <QList>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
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

namespace {

// The width a control put in a cell needs: its size hint, and for a list also its current text,
// which in an editable list may be none of its entries.
int ControlWidth(const QWidget& control)
{
    int width = control.sizeHint().width();
    if (const auto* list = qobject_cast<const QComboBox*>(&control)) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = list->isEditable();
        option.frame = list->hasFrame();
        option.currentText = list->currentText();
        const QFontMetrics metrics = list->fontMetrics();
        const QSize text(metrics.boundingRect(list->currentText()).width(), metrics.height());
        width = std::max(width, list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, list).width());
    }
    return width;
}

// A column's measure counts the grid line beside its cells, as the table's own does.
int GridLine(const QTableWidget& table) { return table.showGrid() ? 1 : 0; }

} // namespace

void FitColumnsToContents(QTableWidget& table)
{
    const QAbstractItemView& view = table;
    for (int column = 0; column < table.columnCount(); ++column) {
        if (table.isColumnHidden(column))
            continue;
        int need = std::max(table.horizontalHeader()->sectionSizeHint(column), view.sizeHintForColumn(column));
        for (int row = 0; row < table.rowCount(); ++row)
            if (const QWidget* control = table.cellWidget(row, column))
                need = std::max(need, ControlWidth(*control) + GridLine(table));
        if (table.columnWidth(column) < need)
            table.setColumnWidth(column, need);
    }
}

void FitColumnsToRow(QTableWidget& table, int row)
{
    const QAbstractItemView& view = table;
    for (int column = 0; column < table.columnCount(); ++column) {
        if (table.isColumnHidden(column))
            continue;
        int need = view.sizeHintForIndex(table.model()->index(row, column)).width();
        if (const QWidget* control = table.cellWidget(row, column))
            need = std::max(need, ControlWidth(*control));
        if (table.columnWidth(column) < need + GridLine(table))
            table.setColumnWidth(column, need + GridLine(table));
    }
}

namespace {

constexpr const char* kLayoutWidthsKey = "layoutColumnWidths";

// The table's columns at their widths in layout units (kept with the table), or wider.
void ApplyLayoutWidths(QTableWidget& table)
{
    const QList<int> widths = table.property(kLayoutWidthsKey).value<QList<int>>();
    const double zoom = LayoutZoom(table.font());
    const int columns = std::min(static_cast<int>(widths.size()), table.columnCount());
    for (int column = 0; column < columns; ++column)
        if (!table.isColumnHidden(column))
            table.setColumnWidth(column, static_cast<int>(std::lround(widths[column] * zoom)));
    FitColumnsToContents(table);
}

// The height a control put in a cell needs to show its text: a multi-line text its first line.
int ControlHeight(const QWidget& control)
{
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(&control))
        return text->fontMetrics().lineSpacing() + 2 * text->frameWidth()
               + 2 * static_cast<int>(std::ceil(text->document()->documentMargin()));
    return control.minimumSizeHint().height();
}

} // namespace

void SetLayoutColumnWidths(QTableWidget& table, std::vector<int> layoutWidths)
{
    const bool following = table.property(kLayoutWidthsKey).isValid();
    table.setProperty(kLayoutWidthsKey, QVariant::fromValue(QList<int>(layoutWidths.begin(), layoutWidths.end())));
    if (following)
        ApplyLayoutWidths(table);
    else
        FitWithFont(table, [&table] { ApplyLayoutWidths(table); });
}

void FitHeadersToFont(QTableWidget& table)
{
    // A table with controls in its cells leaves its headers at the font they had when the
    // standard font changed; a header without a font of its own takes the table's again.
    for (QHeaderView* header : {table.horizontalHeader(), table.verticalHeader()})
        if (header->font().resolveMask() == 0 && header->font() != table.font())
            header->setFont(QFont());
}

void FitRowsToFont(QTableWidget& table, int layoutHeight)
{
    FitHeadersToFont(table);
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
