/*
 * Shows the rows of an adapter table in a grid and reports what the user changes there.
 * RenderAdapterGrid builds all cells anew and connects the editors to the caller's actions;
 * EditAdapterRange carries an edited number into the table. ShowAdapterChoices then refreshes
 * selection and scan range in the existing cells, so the number editors stay as they are.
 * SetUpAdapterGrid has to run first, as it creates the columns.
 */
#include "tools/AdapterGrid.h"

#include "tools/ToolText.h"
#include "widgets/ColumnWidths.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>

namespace tools {

namespace {

QTableWidgetItem* ReadOnlyItem(const std::string& text)
{
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

void SetUpAdapterGrid(QTableWidget& grid, const char* rangeTitle)
{
    grid.setColumnCount(AdapterColumns);
    widgets::KeepTranslatedHeaders(
        grid, {"#", "Index", "Adaptor IP", "NetMask", "Type", " ", "Set", "Range", " ", rangeTitle, "Select"}, ToolWords());
    grid.verticalHeader()->hide();
}

void RenderAdapterGrid(QTableWidget& grid, const std::vector<netscan::AdapterRow>& rows,
                       const AdapterGridActions& actions)
{
    grid.clearContents();
    grid.setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        const netscan::AdapterRow& adapter = rows[i];
        // In the order of AdapterColumn: the ten texts fill columns 0 (AdNumber) to 9
        // (AdScanRange), and AdSelect, 10, ends the loop below. A new column needs its place in
        // both, and in the titles.
        const std::string texts[] = {std::to_string(row + 1), adapter.index, adapter.address, adapter.mask,
                                     adapter.type, adapter.firstOctet, adapter.setOctet, adapter.rangeOctet,
                                     adapter.hostRange, adapter.scanRange};
        for (int column = 0; column < AdSelect; ++column)
            grid.setItem(row, column, ReadOnlyItem(texts[column]));
        for (const auto& [column, editor] : {std::pair{AdSet, adapter.setEditor}, std::pair{AdRange, adapter.rangeEditor}}) {
            if (!editor)
                continue;
            auto* spin = new QSpinBox;
            spin->setRange(0, 255);
            spin->setValue(*editor);
            // Connected after setValue, so filling the grid does not run the action. The lambda
            // holds its own copy of the action, so actions need not outlive this call, but row is
            // fixed: after the rows change, the grid must be rendered again.
            QObject::connect(spin, &QSpinBox::valueChanged, &grid, [edit = actions.edit, row, column = column](int value) {
                if (edit)
                    edit(row, column, value);
            });
            grid.setCellWidget(row, column, spin);
        }
        auto* select = new QCheckBox;
        select->setChecked(adapter.selected);
        QObject::connect(select, &QCheckBox::toggled, &grid, [choose = actions.select, row](bool on) {
            if (choose)
                choose(row, on);
        });
        grid.setCellWidget(row, AdSelect, select);
    }
    widgets::FitColumnsToContents(grid);
}

// Any column other than AdSet is taken as the range column.
void EditAdapterRange(netscan::AdapterTable& table, int row, int column, int value)
{
    const auto index = static_cast<std::size_t>(row);
    if (column == AdSet)
        table.SetSetEditor(index, value);
    else
        table.SetRangeEditor(index, value);
}

void ShowAdapterChoices(QTableWidget& grid, const std::vector<netscan::AdapterRow>& rows)
{
    for (std::size_t i = 0; i < rows.size() && static_cast<int>(i) < grid.rowCount(); ++i) {
        const int row = static_cast<int>(i);
        if (auto* select = qobject_cast<QCheckBox*>(grid.cellWidget(row, AdSelect))) {
            // Without the blocker, setChecked would emit toggled and run the select action as if
            // the user had clicked.
            const QSignalBlocker quiet(select);
            select->setChecked(rows[i].selected);
        }
        if (QTableWidgetItem* range = grid.item(row, AdScanRange))
            range->setText(QString::fromStdString(rows[i].scanRange));
    }
    widgets::FitColumnsToContents(grid);
}

} // namespace tools
