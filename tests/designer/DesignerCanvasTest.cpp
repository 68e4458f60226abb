// The designer's sheet: rubber-band and Shift-click selection, moving a selection with the arrow
// keys and with its frame (held inside the sheet), selection by a press beside the frame, the
// z-order menu, the grid and the mode.

#include "DesignerTestSupport.h"
#include "designer/BeschriftungCtrl.h"
#include "rack/Geometry.h"

#include <QMenu>
#include <QPushButton>
#include <QTest>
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

    // A sheet of 9.9 m (990 pixels at 100 a metre), a text whose right edge is 3 pixels from its edge.
    canvas.SetSheetSize(9.9, 8.0);
    canvas.resize(990, 800);
    BeschriftungCtrl* edge = Label(9.37f, 2.0f);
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
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    BeschriftungCtrl* a = Label(1.0f, 1.0f);
    BeschriftungCtrl* b = Label(2.0f, 2.0f);
    canvas.Select({a, b});
    for (const auto& [drag, moved] : {std::pair{QPoint(12, 0), QPoint(12, 0)}, std::pair{QPoint(10, 0), QPoint(8, 0)}}) {
        const QPoint aBefore = a->pos(), bBefore = b->pos();
        const QPoint start = a->geometry().center();
        Drag(start, start + drag);
        EXPECT_EQ(a->pos(), aBefore + moved);
        EXPECT_EQ(b->pos(), bBefore + moved);
    }
}

TEST_F(DesignerCanvasTest, ShiftClickKeepsTheFirstSelected)
{
    BeschriftungCtrl* a = Label(1.0f, 1.0f);
    BeschriftungCtrl* b = Label(2.0f, 1.0f);
    Click(a->geometry().center());
    Click(b->geometry().center(), Qt::ShiftModifier);
    EXPECT_EQ(canvas.Selection(), (std::vector<DCtrl*>{a, b}));
    EXPECT_TRUE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    EXPECT_TRUE(a->HandleFrame()->isVisible());
    EXPECT_TRUE(b->HandleFrame()->isVisible());
}

// A frame lies over the whole sheet but takes only the presses on its border and handles (the
// whole inside for the frame of several): a click beside it reaches what lies under the
// pointer, and the framed element's own controls stay usable.
TEST_F(DesignerCanvasTest, AFrameTakesOnlyThePressesMeantForIt)
{
    BeschriftungCtrl* framed = Label(1.0f, 1.0f, 1.0f, 0.5f);
    BeschriftungCtrl* back = Label(4.0f, 4.0f, 1.0f, 1.0f);
    BeschriftungCtrl* front = Label(4.5f, 4.5f, 1.0f, 1.0f);
    auto* button = new QPushButton("go");
    int pushed = 0;
    QObject::connect(button, &QPushButton::clicked, [&pushed] { ++pushed; });
    framed->AddChild(button, {0.05f, 0.3f, 0.05f, 0.2f});
    const QPoint onButton = button->mapTo(&canvas, button->rect().center());

    canvas.Select({framed});
    Click(onButton);
    EXPECT_EQ(pushed, 1) << "the framed element's own control";
    EXPECT_EQ(canvas.Selection(), std::vector<DCtrl*>{framed});

    // The top-most element under the pointer, as with nothing framed.
    Click({420, 420});
    EXPECT_EQ(canvas.Selection(), std::vector<DCtrl*>{back});
    Click({470, 470});
    EXPECT_EQ(canvas.Selection(), std::vector<DCtrl*>{front});
    Click(framed->geometry().center(), Qt::ShiftModifier);
    EXPECT_EQ(canvas.Selection(), (std::vector<DCtrl*>{front, framed}));
    Click({900, 100});
    EXPECT_TRUE(canvas.Selection().empty());
    EXPECT_FALSE(framed->HandleFrame()->isVisible());

    // Dragging the element inside its frame moves it; its bottom-right handle resizes it.
    Click(framed->geometry().center());
    const QRect before = framed->geometry();
    const QPoint inside = before.topLeft() + QPoint(70, 15);
    Drag(inside, inside + QPoint(12, 8));
    EXPECT_EQ(framed->geometry(), before.translated(12, 8));
    const QRect moved = framed->geometry();
    Drag(moved.bottomRight() + QPoint(1, 1), moved.bottomRight() + QPoint(21, 9));
    EXPECT_EQ(framed->geometry(), moved.adjusted(0, 0, 20, 8));

    // The frame of several takes every press inside it: a drag there moves them all.
    canvas.Select({back, front});
    const QPoint backAt = back->pos(), frontAt = front->pos();
    Drag({470, 470}, {482, 470});
    EXPECT_EQ(back->pos(), backAt + QPoint(12, 0));
    EXPECT_EQ(front->pos(), frontAt + QPoint(12, 0));
    EXPECT_EQ(pushed, 1);
}

// A press beside the selected element's frame, where two other elements overlap, acts on what lies
// under the pointer: the one in front.
TEST_F(DesignerCanvasTest, APressBesideTheFrameSelectsTheElementUnderThePointer)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    BeschriftungCtrl* selected = Label(1.0f, 1.0f);
    BeschriftungCtrl* back = Label(4.0f, 4.0f, 1.0f, 1.0f);
    BeschriftungCtrl* front = Label(4.5f, 4.5f, 1.0f, 1.0f);
    canvas.Select({selected});
    ASSERT_TRUE(selected->HandleFrame()->isVisible());
    Click({470, 470});
    EXPECT_EQ(canvas.Selection(), std::vector<DCtrl*>{front});
    // That press ended there: the moves that follow it drag nothing, and the frame shows no
    // size text when its element is selected again.
    const QRect selectedAt = selected->geometry(), backAt = back->geometry();
    QTest::mouseMove(canvas.windowHandle(), {110, 105});
    QTest::mouseMove(canvas.windowHandle(), {150, 125});
    QApplication::processEvents();
    EXPECT_EQ(selected->geometry(), selectedAt);
    EXPECT_EQ(back->geometry(), backAt);
    canvas.Select({selected});
    const QColor text = designer::DRectCtrl::StyleDefault().frame;
    const QImage corner = canvas.grab(QRect(8, 8, 40, 12)).toImage();
    int textBox = 0;
    for (int y = 0; y < corner.height(); ++y)
        for (int x = 0; x < corner.width(); ++x)
            textBox += corner.pixelColor(x, y) == text;
    EXPECT_EQ(textBox, 0);
    canvas.Select({back});
    selections.clear();
    Click({900, 100});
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
