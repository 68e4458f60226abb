// The input widgets of device pages: where the spin buttons sit, the range rule on leaving a
// number field, Enter and the arrow keys, and the looks of the option button.
#include "UserEntry.h"

#include "guiobj/FocusableButtonOption.h"
#include "guiobj/FocusableDropList.h"
#include "guiobj/MyEditDoubleSpin.h"
#include "guiobj/TextLineEdit.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace guiobj {
namespace {

TEST(EditWidgetsTest, SpinButtonsSitAtBothEdgesSizedByTheHeight)
{
    struct Row {
        int width, height;
        int side;       // width of each button
        int textLeft;   // first pixel of the text area
        int textRight;  // first pixel past it
    };
    const Row rows[] = {
        {100, 20, 15, 13, 87}, // three quarters of the height
        {100, 12, 10, 8, 92},  // 9 is less than the narrow width 10
        {8, 4, 4, 2, 6},       // the narrow width is half the widget
    };
    for (const Row& row : rows) {
        const auto placement = MyEditDoubleSpin::PlaceSpin(row.width, row.height);
        EXPECT_EQ(placement.down, QRect(0, 0, row.side, row.height)) << row.width << "x" << row.height;
        EXPECT_EQ(placement.up, QRect(row.width - row.side + 2, 0, row.side, row.height));
        EXPECT_EQ(placement.margin, row.textLeft);
        EXPECT_EQ(row.width - placement.margin, row.textRight);
    }

    MyEditDoubleSpin edit;
    edit.resize(100, 20);
    edit.show();
    EXPECT_EQ(edit.DownButton().geometry(), QRect(0, 0, 15, 20));
    EXPECT_EQ(edit.textMargins().left(), 13);
    edit.ShowSpin(false);
    EXPECT_FALSE(edit.UpButton().isVisible());
    EXPECT_EQ(edit.textMargins().left(), 0);
    EXPECT_EQ(edit.textMargins().right(), 0);
}

// The spin buttons are made when the spin first shows: a field without a spin has none, and
// buttons made later take the enabled state set before.
TEST(EditWidgetsTest, SpinButtonsAreMadeWhenTheSpinFirstShows)
{
    QWidget page;
    auto* field = new MyEditDoubleSpin(&page);
    field->ShowSpin(false);
    field->SetSpinEnabled(false);
    field->setGeometry(0, 0, 100, 20);
    page.show();
    EXPECT_FALSE(field->HasSpinButtons());
    EXPECT_EQ(field->textMargins().left(), 0);

    field->ShowSpin(true);
    ASSERT_TRUE(field->HasSpinButtons());
    EXPECT_TRUE(field->UpButton().isVisible());
    EXPECT_FALSE(field->UpButton().isEnabled());
    EXPECT_FALSE(field->DownButton().isEnabled());
    EXPECT_EQ(field->DownButton().geometry(), QRect(0, 0, 15, 20));
    EXPECT_EQ(field->textMargins().left(), 13);
    field->SetSpinEnabled(true);
    EXPECT_TRUE(field->UpButton().isEnabled());
}

TEST(EditWidgetsTest, NumberFieldClampsOnLeavingAndKeysStepOnce)
{
    QWidget page;
    auto* edit = new MyEditDoubleSpin(&page);
    auto* next = new QLineEdit(&page);
    next->move(0, 40);
    page.show();
    QApplication::setActiveWindow(&page);
    edit->MinMax(0, 100);
    int commits = 0, ups = 0, downs = 0;
    edit->WhenCommit = [&] { ++commits; };
    edit->WhenSpinUp = [&] { ++ups; };
    edit->WhenSpinDown = [&] { ++downs; };
    edit->setFocus();
    guitest::UserTypes(*edit, QStringLiteral("150"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), QStringLiteral("100"));
    EXPECT_EQ(commits, 1);
    EXPECT_TRUE(page.hasFocus());

    edit->setFocus();
    edit->setText(QStringLiteral("7"));
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("7")); // the arrows do not reach the text

    auto* text = new TextLineEdit(&page);
    int left = 0;
    text->WhenLostFocus = [&] { ++left; };
    text->show();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(left, 1);
}

// Readings arrive at every live tick, mostly unchanged: the field is left as it is then (a text
// the user selects to copy stays selected); a new value, or the value over the user's own entry,
// is shown.
TEST(EditWidgetsTest, AValueShownAgainUnchangedLeavesTheFieldAsItIs)
{
    MyEditDoubleSpin edit;
    edit.SetData(QVariant(12.5));
    const QString shown = edit.text();
    edit.selectAll();
    edit.SetData(QVariant(12.5));
    EXPECT_EQ(edit.text(), shown);
    EXPECT_EQ(edit.selectedText(), shown);

    edit.SetData(QVariant(13.5));
    EXPECT_NE(edit.text(), shown);
    EXPECT_FALSE(edit.hasSelectedText());

    const QString now = edit.text();
    guitest::UserTypes(edit, now);
    edit.SetData(QVariant(13.5));
    EXPECT_FALSE(edit.isModified()) << "the device's value replaces the user's entry";
    EXPECT_FALSE(edit.IsEditedByUser());
}

TEST(EditWidgetsTest, OptionButtonLooks)
{
    QWidget page;
    auto* option = new FocusableButtonOption(&page);
    option->setText(QStringLiteral("Link"));
    auto* other = new QLineEdit(&page);
    other->move(0, 40);
    page.show();
    QApplication::setActiveWindow(&page);
    other->setFocus();
    EXPECT_EQ(option->CurrentLook(), FocusableButtonOption::kNormal);
    option->setChecked(true);
    EXPECT_EQ(option->CurrentLook(), FocusableButtonOption::kPressed); // set: pressed without the mouse
    option->setEnabled(false);
    EXPECT_EQ(option->CurrentLook(), FocusableButtonOption::kPressed);
    option->setChecked(false);
    EXPECT_EQ(option->CurrentLook(), FocusableButtonOption::kDisabled);
    option->setEnabled(true);
    QTest::mouseClick(option, Qt::LeftButton);
    EXPECT_TRUE(option->hasFocus());
    EXPECT_TRUE(option->isChecked());
    option->setChecked(false);
    EXPECT_EQ(option->CurrentLook(), FocusableButtonOption::kHot); // focus makes it hot
}

TEST(EditWidgetsTest, DropListTakesTheFocusAndPushesFromItsDisplayArea)
{
    QWidget page;
    auto* drop = new FocusableDropList(&page);
    drop->resize(160, 24);
    drop->Add(1, QStringLiteral("One"));
    drop->Add(2, QStringLiteral("Two"));
    EXPECT_FALSE(drop->GetShown()); // adding shows nothing
    int pushes = 0;
    drop->WhenPush = [&] { ++pushes; };
    page.show();
    QApplication::setActiveWindow(&page);
    QTest::mouseClick(drop, Qt::LeftButton, {}, QPoint(10, 12));
    EXPECT_TRUE(drop->hasFocus());
    EXPECT_EQ(pushes, 1);
    drop->SetShown(2);
    EXPECT_EQ(drop->GetShown(), 2);
    drop->SetShown(9);
    EXPECT_FALSE(drop->GetShown());
}

} // namespace
} // namespace guiobj
