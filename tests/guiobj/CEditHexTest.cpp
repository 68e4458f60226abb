/*
 * Checks a text field that holds a whole number and spells it in binary, decimal or hexadecimal,
 * and the frame that puts a unit list beside such a field. The field is driven through its data,
 * its text, its unit and key presses. The unit decides both how the number is spelled and which
 * characters can be typed. The frame is tested apart from the field: it cuts its strip from the
 * rectangle it is given and adds the same strip to a size.
 */
#include "guiobj/CEditHex.h"
#include "guiobj/ValueConverters.h"

#include "GuiObjSnapshot.h"

#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

namespace guiobj {
namespace {

TEST(CEditHexTest, NewFieldShowsBinaryAndSwitchingKeepsTheNumber)
{
    CEditHex edit;
    edit.resize(200, 26);
    EXPECT_EQ(edit.GetUnit(), CEditHex::kBinary);
    EXPECT_EQ(edit.GetUnitList().currentText(), QStringLiteral("bin"));
    edit.SetData(Q_INT64_C(5));
    EXPECT_EQ(edit.text(), QStringLiteral("101"));
    SaveGuiObjSnapshot(edit, "CEditHex_bin");
    struct Row {
        int unit;
        QString text;
    };
    const Row rows[] = {{CEditHex::kDecimal, "5"}, {CEditHex::kHexadecimal, "5"}, {CEditHex::kBinary, "101"}};
    for (const Row& row : rows) {
        EXPECT_EQ(edit.SetUnit(row.unit), 0);
        EXPECT_EQ(edit.text(), row.text) << row.unit;
    }
    edit.SetUnit(CEditHex::kDecimal);
    // The text is replaced directly, so the switch to hexadecimal has to read 255 out of the
    // decimal text before it writes FF.
    edit.setText(QStringLiteral("255"));
    edit.SetUnit(CEditHex::kHexadecimal);
    EXPECT_EQ(edit.text(), QStringLiteral("FF"));
    EXPECT_EQ(edit.GetData().toLongLong(), 255);
}

TEST(CEditHexTest, RefusedAndNegativeUnits)
{
    CEditHex edit;
    edit.SetData(Q_INT64_C(6));
    // A refused unit changes nothing. Unit -1 is accepted and stored, yet leaves the text as it
    // was.
    EXPECT_EQ(edit.SetUnit(3), -1);
    EXPECT_EQ(edit.GetUnit(), CEditHex::kBinary);
    EXPECT_EQ(edit.SetUnit(-1), 0);
    EXPECT_EQ(edit.GetUnit(), -1);
    EXPECT_EQ(edit.text(), QStringLiteral("110"));
}

TEST(CEditHexTest, TypedCharactersPassTheUnitsFilter)
{
    CEditHex edit;
    edit.show();
    edit.setFocus();
    QTest::keyClicks(&edit, QStringLiteral("1021"));
    EXPECT_EQ(edit.text(), QStringLiteral("101"));
    edit.SetUnit(CEditHex::kHexadecimal);
    edit.clear();
    // Letters are raised to upper case and z is dropped.
    QTest::keyClicks(&edit, QStringLiteral("1fz"));
    EXPECT_EQ(edit.text(), QStringLiteral("1F"));
    edit.SetUnit(CEditHex::kDecimal);
    // Switching respells 1F as 31. The a is dropped and the 9 is appended, giving 319.
    QTest::keyClicks(&edit, QStringLiteral("a9"));
    EXPECT_EQ(edit.text(), QStringLiteral("319"));
}

TEST(CEditHexTest, LosingTheFocusCallsWhenLeave)
{
    QWidget window;
    auto* edit = new CEditHex(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    int left = 0;
    edit->WhenLeave = [&] { ++left; };
    window.show();
    // Focus events need an active window, so it is activated before the focus moves.
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    other->setFocus();
    EXPECT_EQ(left, 1);
}

TEST(CEditHexTest, UnitListTakesItsStrip)
{
    // The frame's settings, then the expected list rectangle, remaining rectangle and grown size.
    // Sides 0 and 1 take cx from the left or right, side 3 takes cy from the bottom: cx 40 leaves
    // 160 of 200 and grows the size to 240.
    struct Row {
        int side;
        int cx;
        int cy;
        QRect list;
        QRect rest;
        QSize grown;
    };
    const QRect host(0, 0, 200, 30);
    const Row rows[] = {
        {0, 40, 0, QRect(0, 0, 40, 30), QRect(40, 0, 160, 30), QSize(240, 30)},
        {1, 40, 0, QRect(160, 0, 40, 30), QRect(0, 0, 160, 30), QSize(240, 30)},
        {3, 0, 12, QRect(0, 18, 200, 12), QRect(0, 0, 200, 18), QSize(200, 42)},
        {0, 0, 0, QRect(0, 0, 0, 30), QRect(0, 0, 200, 30), QSize(200, 30)}, // hidden
        {2, 40, 0, QRect(), QRect(0, 0, 200, 30), QSize(200, 30)},
    };
    for (const Row& row : rows) {
        QWidget parent;
        FrameUnit<widgets::LazyPopupComboBox> list;
        list.setParent(&parent);
        list.side = row.side;
        list.cx = row.cx;
        list.cy = row.cy;
        if (row.cx == 0 && row.side == 0)
            list.hide();
        QRect r = host;
        list.FrameLayout(r);
        EXPECT_EQ(r, row.rest) << row.side;
        // The side 2 row takes no strip, so there is no list position to compare.
        if (row.side != 2) {
            EXPECT_EQ(list.geometry(), row.list) << row.side;
        }
        QSize size(200, 30);
        list.FrameAddSize(size);
        EXPECT_EQ(size, row.grown) << row.side;
    }
}

} // namespace
} // namespace guiobj
