#include "widgets/ColumnWidths.h"

#include "support/CutTexts.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace column_widths_test {

void SetFontPixels(QWidget& widget, int pixels)
{
    QFont font = widget.font();
    font.setPixelSize(pixels);
    widget.setFont(font);
}

// What an editable list needs to show a text that is none of its entries whole.
int ListNeed(const QComboBox& list)
{
    QComboBox fresh;
    fresh.setFont(list.font());
    fresh.setEditable(true);
    fresh.addItem(list.currentText());
    return fresh.sizeHint().width();
}

// Widths in layout units follow the table's font: at 12 pixels as given, at 24 twice that; a
// column narrower than its title or a cell widens to it, as a row comes or the font changes;
// a row added widens only the columns it needs; a smaller font narrows them again.
TEST(ColumnWidthsTest, LayoutWidthsFollowTheFontAndWidenToTitlesAndCells)
{
    QTableWidget table(0, 3);
    table.setHorizontalHeaderLabels({"#", "Connection", "Page"});
    SetFontPixels(table, 12);
    widgets::SetLayoutColumnWidths(table, {20, 120, 70});
    EXPECT_EQ(table.columnWidth(0), std::max(20, table.horizontalHeader()->sectionSizeHint(0)));
    EXPECT_EQ(table.columnWidth(1), 120);
    EXPECT_EQ(table.columnWidth(2), 70);

    SetFontPixels(table, 24);
    EXPECT_EQ(table.columnWidth(1), 240);
    EXPECT_EQ(table.columnWidth(2), 140);

    table.setRowCount(2);
    table.setItem(0, 0, new QTableWidgetItem("1"));
    table.setItem(0, 1, new QTableWidgetItem("ETHER:127.227.50.200 (Delay Tower 11)"));
    widgets::FitColumnsToRow(table, 0);
    EXPECT_EQ(CutCells(table), std::vector<std::string>{});
    EXPECT_GT(table.columnWidth(1), 240);
    EXPECT_EQ(table.columnWidth(2), 140) << "a column the row does not need keeps its width";

    // A page name read from a file that is in none of the list's entries.
    auto* pages = new QComboBox;
    pages->setEditable(true);
    pages->addItems({"nv-p24_dev", "nv-p44_dev"});
    pages->setEditText("service-kelo3juv-extended@M");
    table.setCellWidget(1, 2, pages);
    widgets::FitColumnsToRow(table, 1);
    const int gridLine = table.showGrid() ? 1 : 0;
    EXPECT_GE(table.columnWidth(2) - gridLine, ListNeed(*pages));

    const int wideAt24 = table.columnWidth(1);
    SetFontPixels(table, 12);
    for (int column = 0; column < table.columnCount(); ++column)
        EXPECT_GE(table.columnWidth(column), table.horizontalHeader()->sectionSizeHint(column)) << column;
    EXPECT_EQ(CutCells(table), std::vector<std::string>{});
    EXPECT_GE(table.columnWidth(2) - gridLine, ListNeed(*pages));
    EXPECT_LT(table.columnWidth(1), wideAt24) << "narrower again at the smaller font";
    EXPECT_GE(table.columnWidth(1), 120);

    // New widths replace the old ones at once.
    widgets::SetLayoutColumnWidths(table, {20, 600, 70});
    EXPECT_EQ(table.columnWidth(1), 600);
}

} // namespace column_widths_test
