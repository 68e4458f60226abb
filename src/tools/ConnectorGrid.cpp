/*
 * Lists the local connectors in a grid, with a check box for each when the caller lets the user
 * choose, and returns the checked ones. The column count set by MakeConnectorGrid is what tells
 * FillConnectorGrid whether to create the boxes, so the grid has to be made before it is filled.
 */
#include "tools/ConnectorGrid.h"

#include "netscan/TextParts.h"
#include "tools/ToolText.h"
#include "widgets/ColumnWidths.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTableWidget>

namespace tools {

namespace {
constexpr int kIpColumn = 2;
constexpr int kMaskColumn = 3;
// The last of six columns. A grid without the choice has five, so the test columnCount() >
// kSelectColumn fails for it.
constexpr int kSelectColumn = 5;
}

QTableWidget* MakeConnectorGrid(QWidget* parent, bool withSelect)
{
    auto* grid = new QTableWidget(0, withSelect ? 6 : 5, parent);
    grid->setObjectName("connectors");
    // Without the choice the grid has no sixth column to title.
    widgets::KeepTranslatedHeaders(*grid, {"#", "Index", "IP", "NetMask", "Type", "Select"}, ToolWords());
    grid->verticalHeader()->hide();
    widgets::SetLayoutColumnWidths(*grid, {50, 50, 100, 100, 200, 50});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

void FillConnectorGrid(QTableWidget& grid, const std::vector<std::string>& lines)
{
    grid.clearContents();
    grid.setRowCount(static_cast<int>(lines.size()));
    for (int row = 0; row < grid.rowCount(); ++row) {
        grid.setItem(row, 0, new QTableWidgetItem(QString::number(row)));
        const std::vector<std::string> fields = netscan::SplitAt(lines[static_cast<std::size_t>(row)], ',');
        if (fields.size() > 3)
            for (int column = 1; column <= 4; ++column)
                grid.setItem(row, column, new QTableWidgetItem(QString::fromStdString(fields[static_cast<std::size_t>(column - 1)])));
        if (grid.columnCount() > kSelectColumn) {
            auto* select = new QCheckBox;
            select->setChecked(true);
            grid.setCellWidget(row, kSelectColumn, select);
        }
    }
    widgets::FitColumnsToContents(grid);
}

// A grid without the choice has no check boxes and gives an empty list. A checked row without
// address cells gives empty texts.
std::vector<netscan::ConnectorAddress> CheckedConnectors(const QTableWidget& grid)
{
    const auto text = [&grid](int row, int column) {
        const QTableWidgetItem* item = grid.item(row, column);
        return item ? item->text().toStdString() : std::string();
    };
    std::vector<netscan::ConnectorAddress> connectors;
    for (int row = 0; row < grid.rowCount(); ++row) {
        const auto* select = qobject_cast<const QCheckBox*>(grid.cellWidget(row, kSelectColumn));
        if (select && select->isChecked())
            connectors.push_back({text(row, kIpColumn), text(row, kMaskColumn)});
    }
    return connectors;
}

} // namespace tools
