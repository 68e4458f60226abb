#include "widgets/LazyPopupComboBox.h"

#include <QAbstractItemView>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using widgets::LazyPopupComboBox;

// A page's list gets its font (here its parent's, then one of its own) without a popup being
// made; the popup, made when it opens, has the font, and later changes reach it at once.
TEST(LazyPopupComboBoxTest, FontChangesWaitForThePopup)
{
    QWidget page;
    auto* list = new LazyPopupComboBox(&page);
    list->addItems({"ms", "m", "ft", "smp"});
    page.show();

    QFont large = page.font();
    large.setPixelSize(40);
    page.setFont(large); // reaches the list as a font change
    EXPECT_FALSE(list->HasPopup());
    EXPECT_EQ(list->font().pixelSize(), 40);
    QFont small = large;
    small.setPixelSize(9);
    list->setFont(small);
    EXPECT_FALSE(list->HasPopup());

    list->showPopup();
    ASSERT_TRUE(list->HasPopup());
    EXPECT_EQ(list->view()->font().pixelSize(), 9);
    list->hidePopup();
    list->setFont(large);
    EXPECT_EQ(list->view()->font().pixelSize(), 40);
}

// The size hints follow a font change made before the popup exists, as a plain combo box's do.
TEST(LazyPopupComboBoxTest, SizeHintsAreThoseOfAPlainComboBox)
{
    LazyPopupComboBox lazy;
    QComboBox plain;
    QFont large = plain.font();
    large.setPixelSize(40);
    for (QComboBox* list : {static_cast<QComboBox*>(&lazy), &plain}) {
        list->addItems({"ms", "m", "ft", "smp"});
        list->minimumSizeHint();
        list->sizeHint();
        list->setFont(large);
    }
    EXPECT_GT(lazy.sizeHint().height(), 30);
    EXPECT_EQ(lazy.sizeHint(), plain.sizeHint());
    EXPECT_EQ(lazy.minimumSizeHint(), plain.minimumSizeHint());
}

} // namespace
