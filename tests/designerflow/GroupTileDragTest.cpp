// A selected group tile dragged by the mouse through the window system, by its buttons, its gain
// knob or its body, at two zooms: it moves with the hand by exactly the drag, and none of its
// controls changes its state; a plain click on one of its buttons still works the button.

#include "../app/DesignerSimFixture.h"
#include "../designer/DesignerTestSupport.h"
#include "designer/DGroup.h"
#include "designer/DParentCtrl.h"
#include "designer/DesignerScroller.h"
#include "designer/Sonvard3Test1.h"
#include "guiobj/CBase.h"
#include "guiobj/CFactory.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"
#include "widgets/CSliderCtrl.h"
#include "widgets/NStateButton.h"

#include <QDockWidget>
#include <QPixmap>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <optional>

namespace {

using designer_test::ClickAt;
using designer_test::DragBy;
using designer_test::MoveTo;

// Drives a group tile on the designer canvas with real mouse input and compares its position, its
// control labels and the group's stored values before and after. SetUp opens the main window and
// designer pane and adds the tile, and both tests then work on that tile through group_. Canvas
// points pass through InView before a press, so the target is scrolled into sight first. Now
// gathers the labels and values into one snapshot, which the drag test takes once and compares
// after each drag, while the click test waits for single values to change.
class GroupTileDragTest : public DesignerSimTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        OpenWithPeers({{"127.0.47.1", 110, "NV-P12"}});
        pane_ = FloatDesignerPane({1100, 760});
        ASSERT_NE(pane_, nullptr);
        group_ = Designer().AddDefaultGroupCtrl(0.5, 0.5, -1);
        ASSERT_NE(group_, nullptr);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // group_ and its page without checking them again.
        ASSERT_NE(group_->Page(), nullptr);
    }

    designer::DParentCtrl& Canvas() const { return Designer().Canvas(); }

    QWidget* Control(const char* name) const
    {
        const guiobj::CFactory& page = *group_->Page();
        for (int i = 0; i < page.GetObjectCount(); ++i)
            if (page.GetObject(i).init.name == name)
                return &page.GetObject(i).GetWidget();
        return nullptr;
    }
    NStateButton& Button(const char* name) const { return *dynamic_cast<NStateButton*>(Control(name)); }

    // A point of the canvas brought into view, as a user scrolls to it.
    QPoint InView(QPoint canvasPoint) const
    {
        designer::DesignerScroller& scroller = Designer().Scroller();
        // The 80 pixel margins keep the surroundings visible too where the sheet's edge allows it,
        // enough for the drag of (40, 24) and the later move to (50, 30). Scrolling leaves canvas
        // coordinates unchanged, so the point is returned as it came.
        scroller.ensureVisible(canvasPoint.x(), canvasPoint.y(), 80, 80);
        QApplication::processEvents();
        return canvasPoint;
    }

    // The group's int in (62003, sid).
    std::optional<int> GroupInt(int sid) const
    {
        const auto list = window_->Hub().FindObjectList(group_->GetDevice());
        const model::ObjectO* object = list ? list->FindObject(model::Obj(62003, uint16_t(sid)).Key()) : nullptr;
        const auto* ints = dynamic_cast<const model::ObjectT<int>*>(object);
        // Empty when the list, the object, its int type or its data is missing, so an absent value
        // is never mistaken for 0.
        return ints && !ints->data.empty() ? std::optional(ints->data.front()) : std::nullopt;
    }

    // What the tile's controls show and what the group holds.
    struct States {
        QString grouping;
        QString mute;
        std::optional<int> mode, muted, gain;
        int canvasMode;
    };
    States Now() const
    {
        // The order must follow the members of States: ids 4, 11 and 10 fill mode, muted and gain.
        // Swapping two of them would still compile.
        return {Button("Grouping").GetLabelText(), Button("Mute").GetLabelText(), GroupInt(4), GroupInt(11),
                GroupInt(10), Canvas().GetMode()};
    }

    // A spot of the tile's own body, below its controls.
    QPoint Body() const { return group_->geometry().topLeft() + QPoint(group_->width() / 4, group_->height() * 7 / 8); }

    void SelectByBody()
    {
        ClickAt(Canvas(), InView(Body()));
        ASSERT_EQ(Canvas().Selection(), std::vector<designer::DCtrl*>{group_});
    }

    // The tile and its surroundings close up, left for people to look at.
    void Picture(const char* name) const
    {
        QApplication::processEvents();
        // The margins add 120 pixels to the width and 80 to the height: a tile of 200 by 120 gives
        // a cut-out of 320 by 200, saved at twice that size.
        const QPixmap close = Canvas().grab(group_->geometry().adjusted(-60, -40, 60, 40));
        EXPECT_TRUE(close.scaled(close.size() * 2).save(QString::fromStdString(designer_test::PictureFolder()) + "/" + name));
    }

    QDockWidget* pane_ = nullptr;
    designer::DGroup* group_ = nullptr;
};

TEST_F(GroupTileDragTest, ASelectedTileDraggedByAnySpotMovesWithTheHandAndKeepsItsStates)
{
    struct Zoom {
        float factor;
        float scale; // pixels per metre
        // Where the tile's top left corner ends after a drag of (+40, +24) pixels from (0.5, 0.5) m.
        float left, top;
    };
    // At 100 pixels per metre the drag is 0.40 m by 0.24 m, so 0.5 becomes 0.90 and 0.74; at 200
    // it is 0.20 m by 0.12 m, giving 0.70 and 0.62.
    const Zoom zooms[] = {{1.0f, 100.0f, 0.90f, 0.74f}, {2.0f, 200.0f, 0.70f, 0.62f}};
    const char* const grips[] = {"Grouping", "Mute", "Gain", "body"};
    // Taken once for both zooms, so a state changed by one drag also shows in the later rounds.
    const States before = Now();
    ASSERT_EQ(before.grouping, "Normal");
    ASSERT_EQ(before.mute, "On");

    for (const Zoom& zoom : zooms) {
        Designer().SetZoom(zoom.factor);
        QApplication::processEvents();
        ASSERT_FLOAT_EQ(Canvas().Zoom(), zoom.scale);
        for (const char* grip : grips) {
            SCOPED_TRACE(std::string(grip) + " at " + std::to_string(zoom.scale) + " px/m");
            // Each round starts from the same place; otherwise the drags would add up and the
            // second grip at 100 pixels per metre would end at 1.30 instead of 0.90.
            group_->SetPos(0.5f, 0.5f);
            QApplication::processEvents();
            SelectByBody();
            QWidget* control = std::string(grip) == "body" ? group_->Page() : Control(grip);
            ASSERT_NE(control, nullptr);
            QPoint from = control->mapTo(&Canvas(), control->rect().center());
            if (auto* slider = dynamic_cast<CSliderCtrl*>(control))
                from = slider->mapTo(&Canvas(), slider->KnobRect()->center());
            if (control == group_->Page())
                from = Body();
            ASSERT_EQ(Canvas().childAt(InView(from)), control) << "the press lands on " << grip;

            DragBy(Canvas(), InView(from), {40, 24});
            // This is 10 pixels right of and 6 below the drag's end. A tile still following the
            // mouse would end at 1.00 instead of 0.90 at the first zoom.
            MoveTo(Canvas(), from + QPoint(50, 30));
            // The tolerance is 0.01 pixel at 100 pixels per metre, so being off by a single pixel
            // fails.
            EXPECT_NEAR(group_->Rect().left, zoom.left, 1e-4);
            EXPECT_NEAR(group_->Rect().top, zoom.top, 1e-4);
            const States after = Now();
            EXPECT_EQ(after.grouping, before.grouping);
            EXPECT_EQ(after.mute, before.mute);
            EXPECT_EQ(after.mode, before.mode);
            EXPECT_EQ(after.muted, before.muted);
            EXPECT_EQ(after.gain, before.gain);
            EXPECT_EQ(after.canvasMode, before.canvasMode);
            EXPECT_EQ(Canvas().Selection(), std::vector<designer::DCtrl*>{group_});
            if (std::string(grip) == "Grouping")
                Picture(("group_dragged_by_its_button_" + std::to_string(int(zoom.scale)) + ".png").c_str());
        }
    }
}

TEST_F(GroupTileDragTest, APlainClickOnASelectedTilesButtonWorksTheButton)
{
    for (const float zoom : {1.0f, 2.0f}) {
        SCOPED_TRACE(zoom);
        Designer().SetZoom(zoom);
        QApplication::processEvents();
        SelectByBody();
        const rack::MetreRect place = group_->Rect();
        // The button's centre is mapped anew for each click, so the point fits the current zoom.
        const auto click = [&](const char* name) {
            QWidget* button = Control(name);
            ClickAt(Canvas(), InView(button->mapTo(&Canvas(), button->rect().center())));
        };

        click("Grouping");
        // The wait keeps handling events until the mode changes, for at most two seconds. The
        // second click switches back, so the next zoom starts from the same state.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Canvas().GetMode() == 1; }, 2000)) << "grouping mode";
        EXPECT_EQ(Button("Grouping").GetLabelText(), "Grouping");
        click("Grouping");
        EXPECT_TRUE(QTest::qWaitFor([&] { return Canvas().GetMode() == 0; }, 2000)) << "normal mode";
        EXPECT_EQ(Button("Grouping").GetLabelText(), "Normal");

        click("Mute");
        EXPECT_TRUE(QTest::qWaitFor([&] { return GroupInt(11) == 1; }, 2000)) << "muted";
        EXPECT_EQ(Button("Mute").GetLabelText(), "Mute");
        click("Mute");
        EXPECT_TRUE(QTest::qWaitFor([&] { return GroupInt(11) == 0; }, 2000)) << "on again";
        EXPECT_EQ(Button("Mute").GetLabelText(), "On");
        // Compared exactly, without the drag test's tolerance, because a click must not write a
        // new position at all.
        EXPECT_EQ(group_->Rect(), place) << "a click moves nothing";
    }
}

} // namespace
