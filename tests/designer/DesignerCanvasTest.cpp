// The designer's sheet: rubber-band and Shift-click selection, moving a selection with the arrow
// keys and with its frame (held inside the sheet), selection by a press beside the frame, the
// z-order menu, the grid and the mode.

#include "DesignerTestSupport.h"
#include "designer/BeschriftungCtrl.h"
#include "rack/Geometry.h"

#include <QMenu>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using designer::BeschriftungCtrl;
using designer::DCtrl;
using namespace designer_test;

class DesignerCanvasTest : public CanvasTest {
protected:
    void SetUp() override
    {
        CanvasTest::SetUp();
        canvas.WhenSelect = [this](const std::vector<DCtrl*>& selection) { selections.push_back(selection); };
    }

    void RubberBand(QPoint from, QPoint to)
    {
        Press(&canvas, from);
        MoveHeld(&canvas, to);
        Release(&canvas, to);
    }

    std::vector<std::vector<DCtrl*>> selections;
};

TEST_F(DesignerCanvasTest, ARubberBandSelectsTheElementsInside)
{
    BeschriftungCtrl* a = Label(1.0f, 1.0f);
    BeschriftungCtrl* b = Label(2.0f, 1.0f);
    Label(5.0f, 5.0f);
    RubberBand({90, 90}, {260, 130});
    EXPECT_EQ(canvas.Selection(), (std::vector<DCtrl*>{b, a}));
    EXPECT_TRUE(canvas.SelectionFrame().isVisible());
    EXPECT_FALSE(a->IsSelected()); // several share the selection frame
    RubberBand({400, 400}, {400, 600}); // no width
    EXPECT_TRUE(canvas.Selection().empty());
    EXPECT_TRUE(selections.back().empty());
    EXPECT_FALSE(canvas.SelectionFrame().isVisible());
}

TEST_F(DesignerCanvasTest, ArrowKeysMoveTheSelectionInsideTheSheet)
{
    BeschriftungCtrl* a = Label(1.0f, 1.0f);
    BeschriftungCtrl* b = Label(2.0f, 1.0f);
    BeschriftungCtrl* locked = Label(3.0f, 1.0f);
    locked->SetLocked(true);
    canvas.Select({a, b, locked});
    Key(&canvas, Qt::Key_Right);
    EXPECT_EQ(a->pos(), QPoint(105, 100));
    EXPECT_EQ(b->pos(), QPoint(205, 100));
    EXPECT_EQ(locked->pos(), QPoint(300, 100));

    canvas.resize(990, 800);
    BeschriftungCtrl* edge = Label(9.375f, 2.0f); // its right edge 3 pixels from the sheet's
    ASSERT_EQ(edge->geometry().right() + 1, 987);
    canvas.Select({a, edge});
    Key(&canvas, Qt::Key_Right);
    EXPECT_EQ(a->pos(), QPoint(108, 100));
    EXPECT_EQ(edge->geometry().right() + 1, 990);
    Key(&canvas, Qt::Key_Right);
    EXPECT_EQ(a->pos(), QPoint(108, 100)); // at the edge: nothing moves
}

TEST_F(DesignerCanvasTest, TheSelectionFrameMovesAllSelectedElements)
{
    BeschriftungCtrl* a = Label(1.0f, 1.0f);
    BeschriftungCtrl* b = Label(2.0f, 2.0f);
    canvas.Select({a, b});
    designer::DRectCtrl& frame = canvas.SelectionFrame();
    for (const auto& [drag, moved] : {std::pair{QPoint(12, 0), QPoint(12, 0)}, std::pair{QPoint(10, 0), QPoint(8, 0)}}) {
        const QPoint aBefore = a->pos(), bBefore = b->pos();
        const QPoint start = a->geometry().center();
        Press(&frame, start);
        MoveHeld(&frame, start + drag);
        Release(&frame, start + drag);
        EXPECT_EQ(a->pos(), aBefore + moved);
        EXPECT_EQ(b->pos(), bBefore + moved);
    }
}

TEST_F(DesignerCanvasTest, ShiftClickKeepsTheFirstSelected)
{
    BeschriftungCtrl* a = Label(1.0f, 1.0f);
    BeschriftungCtrl* b = Label(2.0f, 1.0f);
    Press(a, {5, 5});
    Release(a, {5, 5});
    Press(b, {5, 5}, Qt::ShiftModifier);
    Release(b, {5, 5});
    EXPECT_EQ(canvas.Selection(), (std::vector<DCtrl*>{a, b}));
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_TRUE(a->HandleFrame()->isVisible());
    EXPECT_TRUE(b->HandleFrame()->isVisible());
}

TEST_F(DesignerCanvasTest, APressBesideTheFrameSelectsTheBackMostElementThere)
{
    BeschriftungCtrl* selected = Label(1.0f, 1.0f);
    BeschriftungCtrl* back = Label(4.0f, 4.0f, 1.0f, 1.0f);
    Label(4.5f, 4.5f, 1.0f, 1.0f);
    canvas.Select({selected});
    designer::DRectCtrl* frame = selected->HandleFrame();
    ASSERT_TRUE(frame->isVisible());
    Press(frame, {470, 470});
    EXPECT_EQ(canvas.Selection(), std::vector<DCtrl*>{back});
    frame = back->HandleFrame();
    selections.clear();
    Press(frame, {900, 100});
    EXPECT_TRUE(canvas.Selection().empty());
    ASSERT_EQ(selections.size(), 1u);
    EXPECT_TRUE(selections.front().empty());
}

TEST_F(DesignerCanvasTest, MoveFirstPutsTheBackMostChildOnTop)
{
    std::vector<BeschriftungCtrl*> labels;
    for (int i = 0; i < 5; ++i)
        labels.push_back(Label(float(i), 0.0f));
    canvas.RunMenu = [](QMenu& menu) {
        for (QAction* action : menu.actions())
            if (action->text() == "Move first")
                action->trigger();
    };
    const std::vector<QWidget*> before = canvas.StackTopFirst();
    QWidget* backMost = before.back();
    QWidget* topMost = before.front();
    canvas.ElementMenu({}, dynamic_cast<DCtrl*>(backMost));
    const std::vector<QWidget*> after = canvas.StackTopFirst();
    EXPECT_EQ(after.front(), backMost);
    EXPECT_EQ(after.back(), topMost);
}

TEST_F(DesignerCanvasTest, TheGridIsDrawnOnlyWhenShown)
{
    canvas.resize(1100, 800);
    canvas.SetSheetSize(10.5, 4.0);
    canvas.SetGridColour(rack::MakeColour(255, 0, 0));
    canvas.SetBackColour(rack::MakeColour(0, 0, 255));
    QImage shown(canvas.size(), QImage::Format_ARGB32);
    shown.fill(Qt::white);
    canvas.render(&shown, {}, {}, QWidget::DrawWindowBackground);
    EXPECT_EQ(shown.pixelColor(100, 50), QColor(255, 0, 0));   // a vertical line at 1 m
    EXPECT_EQ(shown.pixelColor(150, 50), QColor(0, 0, 255));   // the background between lines
    EXPECT_EQ(shown.pixelColor(1020, 300), QColor(0, 0, 255)); // rows end at 10 m: no line at x 1020
    canvas.SetGridShown(false);
    QImage hidden(canvas.size(), QImage::Format_ARGB32);
    hidden.fill(Qt::white);
    canvas.render(&hidden, {}, {}, QWidget::RenderFlags());
    EXPECT_EQ(hidden.pixelColor(100, 50), QColor(Qt::white));
}

TEST_F(DesignerCanvasTest, ModeOneNamesItsElement)
{
    BeschriftungCtrl* a = Label(1.0f, 1.0f);
    int changes = 0;
    canvas.WhenModeChanged = [&changes] { ++changes; };
    a->RequestMode(1);
    EXPECT_EQ(canvas.GetMode(), 1);
    EXPECT_EQ(canvas.GetModeElement(), a);
    EXPECT_TRUE(a->IsModeElement());
    EXPECT_EQ(a->GetCanvasMode(), 1);
    canvas.SetMode(0, nullptr);
    EXPECT_EQ(canvas.GetModeElement(), nullptr);
    EXPECT_EQ(changes, 2);
}

} // namespace
