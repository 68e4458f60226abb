/*
 * Checks how a scroll container places its pane: SetPaneSize gives the wanted size, Layout or a
 * resize fits bars and page to the visible area, and ScrollTo moves the pane by the negative
 * offset. The tests read the outcome from the geometry of the pane and the bars.
 */
#include "widgets/AutoScrollerNVA.h"

#include "ControlSnapshot.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace {

// Shown at once, because isVisible of a bar is false as long as its parent is hidden, and resize
// events reach only a shown widget directly.
class Scroller : public AutoScrollerNVA<QWidget> {
public:
    Scroller()
    {
        resize(200, 150);
        show();
    }
};

TEST(AutoScrollerNVATest, ScrollingMovesThePane)
{
    Scroller scroller;
    scroller.SetPaneSize(QSize(400, 300));
    auto* label = new QLabel(QStringLiteral("pane corner"), &scroller.Pane());
    label->move(40, 25);
    label->show();
    scroller.Layout();
    EXPECT_TRUE(scroller.HorzBar().isVisible());
    EXPECT_TRUE(scroller.VertBar().isVisible());
    EXPECT_EQ(scroller.Page(), scroller.VisibleSize());
    // The bar's range is what does not fit: the pane's 400 less the visible width, which the
    // vertical bar has already narrowed.
    EXPECT_EQ(scroller.HorzBar().maximum(), 400 - scroller.VisibleSize().width());
    scroller.ScrollTo(QPoint(40, 25));
    EXPECT_EQ(scroller.Pane().pos(), QPoint(-40, -25));
    EXPECT_EQ(label->mapTo(&scroller, QPoint(0, 0)), QPoint(0, 0));
    SaveControlSnapshot(scroller, "AutoScrollerNVA_scrolled");
}

TEST(AutoScrollerNVATest, DisabledScrollingFillsTheContainer)
{
    Scroller scroller;
    scroller.SetPaneSize(QSize(400, 300));
    scroller.EnableScroll(false);
    scroller.Layout();
    EXPECT_FALSE(scroller.HorzBar().isVisible());
    EXPECT_EQ(scroller.Pane().geometry(), QRect(0, 0, 200, 150));
    // No Layout call here: the resize alone must refit the pane.
    scroller.resize(120, 90);
    EXPECT_EQ(scroller.Pane().geometry(), QRect(0, 0, 120, 90));
}

TEST(AutoScrollerNVATest, SmallPaneIsNotReappliedButThePageFollows)
{
    Scroller scroller;
    scroller.SetPaneSize(QSize(30, 30));
    scroller.Pane().resize(25, 25); // a pane this small is left alone by layout
    scroller.resize(180, 140);
    EXPECT_EQ(scroller.Pane().size(), QSize(25, 25));
    // Total keeps the 30 x 30 that was asked for, even though the pane itself now measures 25 x
    // 25.
    EXPECT_EQ(scroller.Total(), QSize(30, 30));
    EXPECT_EQ(scroller.Page(), QSize(180, 140));
    EXPECT_FALSE(scroller.VertBar().isVisible());
}

TEST(AutoScrollerNVATest, UnchangedVisibleSizeDoesNothing)
{
    Scroller scroller;
    scroller.SetPaneSize(QSize(400, 300));
    scroller.Layout();
    // An odd size as a marker: had the second Layout done its work again, the pane would be back
    // at 400 x 300.
    scroller.Pane().resize(50, 50);
    scroller.Layout();
    EXPECT_EQ(scroller.Pane().size(), QSize(50, 50));
    EXPECT_EQ(scroller.Total(), QSize(400, 300));
}

} // namespace
