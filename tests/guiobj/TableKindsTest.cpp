// The table kinds: the array kind's row follows the value and the user's pick is published;
// the device handler sizes and fills it through the hub; the value table lists every element.
// Both make their grid only when shown or asked for, and it shows what they kept until then.
#include "GuiObjSnapshot.h"
#include "KindFixture.h"

#include "guiobj/TableKinds.h"

namespace guitest {
namespace {

using guiobj::CInit;

class TableKindsTest : public ::testing::Test, public KindFixture {};

TEST_F(TableKindsTest, ArrayRowsFollowTheValueAndPicksArePublished)
{
    CInit init;
    init.params = {{"Cols", "2"}, {"Cols", "1"}, {"Rows", "3"}, {"Rows", "-4"}, {"Rows", "x"}, {"Rows", "2"},
                   {"ColWidths", "1 3"}, {"RowDefaultHeight", "0"}};
    auto table = Make<guiobj::CArrayCtrlObj<int, int>>(1, init);
    EXPECT_EQ(table->ColumnCount(), 3);
    EXPECT_EQ(table->RowCount(), 5);
    EXPECT_EQ(table->ColumnRatios(), (std::vector<int>{1, 3}));
    auto spy = Make<TestValueObj<int, int>>(1);
    const int heard = spy->updates;

    // Hidden, the table follows the value without a grid.
    Publish<int>(1, {3});
    EXPECT_EQ(table->PickedRow(), 3);
    EXPECT_EQ(spy->updates, heard + 2); // the value, and the row written back once
    Publish<int>(1, {3});
    Publish<int>(1, {5});
    Publish<int>(1, {-1});
    EXPECT_EQ(table->PickedRow(), 3);
    EXPECT_EQ(spy->updates, heard + 5);

    // The device handler reaches the int table through the hub.
    std::vector<model::ArrayCtrlView*> views;
    ASSERT_TRUE(hub.GetArrayCtrlSubscribers(device, model::Obj(1, 0), views));
    views[0]->SetRowValue(3, 2);
    views[0]->SetCellText(7, 1, "--------");
    views[0]->SetCellText(0, 2, "ignored");
    EXPECT_EQ(table->ColumnCount(), 2);
    EXPECT_EQ(table->RowCount(), 8);
    EXPECT_EQ(table->PickedRow(), -1);
    EXPECT_EQ(Stored<int>(1).data[0], -1); // resizing publishes nothing
    Publish<int>(1, {6});
    EXPECT_FALSE(table->HasGrid()) << "a table hidden so far makes no grid";

    // Its grid shows what it kept, and making it publishes nothing.
    const int before = spy->updates;
    QTableWidget& grid = table->Grid();
    EXPECT_EQ(grid.columnCount(), 2);
    EXPECT_EQ(grid.rowCount(), 8);
    EXPECT_EQ(grid.item(7, 1)->text(), "--------");
    EXPECT_EQ(grid.item(0, 1), nullptr);
    EXPECT_EQ(grid.currentRow(), 6);
    EXPECT_EQ(spy->updates, before);

    grid.setCurrentCell(0, 0); // the user's pick
    EXPECT_EQ(Stored<int>(1).data[0], 0);
    EXPECT_EQ(table->PickedRow(), 0);
    grid.setCurrentCell(-1, -1);
    EXPECT_EQ(Stored<int>(1).data[0], -1);
    Publish<int>(1, {2});
    EXPECT_EQ(grid.currentRow(), 2);
    views[0]->SetRowValue(4, 1);
    views[0]->SetCellText(5, 0, "x");
    EXPECT_EQ(grid.rowCount(), 6);
    EXPECT_EQ(grid.item(5, 0)->text(), "x");
    EXPECT_EQ(grid.currentRow(), -1);
    EXPECT_EQ(Stored<int>(1).data[0], 2);
    auto gain = Make<guiobj::CArrayCtrlObj<spec_dataobj::gain, int>>(2);
    EXPECT_FALSE(hub.GetArrayCtrlSubscribers(device, model::Obj(2, 0), views));
    SaveGuiObjSnapshot(*table, "arrayctrl");
}

TEST_F(TableKindsTest, ScaledArraysCountRowsInShownUnits)
{
    CInit init;
    init.params = {{"Cols", "1"}, {"Rows", "4"}};
    auto table = Make<guiobj::CArrayCtrlObj<spec_dataobj::gain, int>>(2, init);
    Publish<int>(2, {20});
    EXPECT_EQ(table->Grid().currentRow(), 2);
    EXPECT_EQ(Stored<int>(2).data[0], 20);
    table->Grid().setCurrentCell(1, 0);
    EXPECT_EQ(Stored<int>(2).data[0], 10);
}

TEST_F(TableKindsTest, ValueTablesListEveryElement)
{
    auto table = Make<guiobj::CValueTableCtrlOb<float, float>>(4);
    EXPECT_EQ(table->Grid().columnCount(), 2);
    EXPECT_EQ(table->Grid().horizontalHeaderItem(0)->text(), "#");
    const auto column = [&table](int c) {
        const QTableWidget& grid = table->Grid();
        QStringList texts;
        for (int row = 0; row < grid.rowCount(); ++row)
            texts << (grid.item(row, c) ? grid.item(row, c)->text() : QString());
        return texts;
    };
    Publish<float>(4, {5.0f, -2.0f, 0.1f});
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column(1), (QStringList{"5", "-2", "0.100000001490116"}));
    Publish<float>(4, {7.0f, std::numeric_limits<float>::infinity(), 1.0f});
    EXPECT_EQ(column(1), (QStringList{"7", "?", "1"}));
    SaveGuiObjSnapshot(*table, "valuetable");

    auto bytes = Make<guiobj::CValueTableCtrlOb<char, char>>(5);
    Stored<char>(5).data = {65, 66};
    bytes->Refresh();
    EXPECT_FALSE(bytes->HasGrid()) << "a value table hidden so far makes no grid";
    EXPECT_EQ(bytes->Grid().rowCount(), 2);
    EXPECT_EQ(bytes->Grid().item(1, 1)->text(), "B");
    using IntTable = guiobj::CValueTableCtrlOb<int, int>;
    using GainTable = guiobj::CValueTableCtrlOb<spec_dataobj::gain, int>;
    EXPECT_EQ(IntTable::ElementText(std::numeric_limits<int>::min()), "");
    EXPECT_EQ(GainTable::ElementText(-35), "-35");
    bytes->Init(device, bytes->init);
    EXPECT_EQ(bytes->Grid().columnCount(), 2);
}

} // namespace
} // namespace guitest
