// The menu of an element, opened by a right click through the window while another element is
// selected: the click selects the element under the pointer, and every entry of the menu acts on
// it, not on what was selected before.

#include "DesignerTestSupport.h"
#include "FakeMainWindow.h"
#include "designer/DesignerScroller.h"

#include <QPointer>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using designer::DCtrl;

class ElementMenuTest : public designer_test::DesignerWithMainTest {
protected:
    void SetUp() override
    {
        DesignerWithMainTest::SetUp();
        designer->hooks.WhenShowDeviceView = [this](int key, int pane) { shownView = {key, pane}; };
        designer->hooks.WhenRemoveDevices = [this](const std::vector<int>& keys) {
            removedKeys = keys;
            for (int key : keys)
                designer->RemoveCtrl(key);
        };
        // The main window's menu of a device: one entry that notes the device it was made for.
        const auto query = designer->hooks.WhenQuery;
        designer->hooks.WhenQuery = [this, query](int command, int value, designer::QueryData& data, int* result) {
            if (command == designer::Query::DeviceMenu && data.menu) {
                data.menu->addAction("Identify", [this, value] { identified = value; });
                *result = 0;
                return;
            }
            query(command, value, data, result);
        };
    }

    // A loudspeaker's tile (0.3 x 0.6 m) at a place.
    DCtrl* Box(const std::string& name, float x, float y)
    {
        const int key = main.AddDevice("NV-J12", name);
        designer->PlaceDeviceCtrl(main.devices[key], {});
        DCtrl* tile = TileOf(key);
        tile->SetPos(x, y);
        return tile;
    }
    DCtrl* Text(const std::string& name, float x, float y)
    {
        designer->AddTextCtrl(x, y);
        DCtrl* text = designer->Tiles().back();
        text->SetName(name);
        return text;
    }

    // A point of the sheet brought into view, as a user scrolls to it.
    QPoint Shown(QPoint canvasPoint)
    {
        designer->Scroller().ensureVisible(canvasPoint.x(), canvasPoint.y(), 20, 20);
        QApplication::processEvents();
        return canvasPoint;
    }

    int StackIndex(const DCtrl* element) const
    {
        int index = 0;
        for (QWidget* widget : designer->Canvas().StackTopFirst())
            if (auto* other = dynamic_cast<DCtrl*>(widget); other && !other->IsSlave()) {
                if (other == element)
                    return index;
                ++index;
            }
        return -1;
    }

    std::pair<int, int> shownView{-1, -1};
    std::vector<int> removedKeys;
    int identified = -1;
};

TEST_F(ElementMenuTest, EveryEntryOfAnElementsMenuActsOnTheElementClicked)
{
    designer::DParentCtrl& canvas = designer->Canvas();
    ASSERT_FLOAT_EQ(canvas.Zoom(), 100.0f);
    QPointer<DCtrl> first = Box("first", 0.3f, 0.3f);
    QPointer<DCtrl> clicked = Box("clicked", 1.0f, 0.3f);
    QPointer<DCtrl> chained = Box("chained", 2.5f, 1.0f);
    main.chains[clicked->GetDevice()] = {chained->GetDevice()};
    QPointer<DCtrl> firstText = Text("first text", 0.3f, 1.2f);
    QPointer<DCtrl> clickedText = Text("clicked text", 0.3f, 2.3f);
    QApplication::processEvents();
    const rack::MetreRect firstPlace = first->Rect();
    const int clickedKey = clicked->GetDevice();

    struct Case {
        const char* name;
        DCtrl* selected;
        DCtrl* pointed;
        QStringList path;
        std::function<void()> expect;
    };
    const Case cases[] = {
        {"device view", first, clicked, {"device view"},
         [&] { EXPECT_EQ(shownView, std::make_pair(clickedKey, 1)); }},
        {"rebuild hierarchi", first, clicked, {"rebuild hierarchi", "Left => Right"},
         [&] {
             // Directly right of the clicked tile (1.0 + 0.3 m), at its top.
             EXPECT_NEAR(chained->Rect().left, 1.3f, 1e-4);
             EXPECT_NEAR(chained->Rect().top, 0.3f, 1e-4);
             EXPECT_EQ(first->Rect(), firstPlace);
         }},
        {"Device Menu", first, clicked, {"Device Menu", "Identify"},
         [&] { EXPECT_EQ(identified, clickedKey); }},
        {"Move last", first, clicked, {"Move last"},
         [&] { EXPECT_GT(StackIndex(clicked), StackIndex(first)) << "the clicked tile went behind the other"; }},
        {"Move first", first, clicked, {"Move first"},
         [&] { EXPECT_LT(StackIndex(clicked), StackIndex(first)); }},
        {"copy", firstText, clickedText, {"copy"},
         [&] {
             // Pasted from the sheet's menu: a copy of the text clicked.
             designer_test::ChooseFromMenuAt(canvas, Shown(QPoint(420, 60)), {"paste"});
             ASSERT_EQ(canvas.Selection().size(), 1u);
             EXPECT_EQ(canvas.Selection().front()->GetName(), "clicked text");
         }},
        {"remove", first, clicked, {"remove"},
         [&] {
             EXPECT_EQ(removedKeys, std::vector<int>{clickedKey});
             EXPECT_TRUE(clicked.isNull());
             ASSERT_FALSE(first.isNull());
             EXPECT_EQ(first->Rect(), firstPlace);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.selected && c.pointed);
        designer_test::ClickAt(canvas, Shown(c.selected->geometry().topLeft() + QPoint(10, 10)));
        ASSERT_EQ(canvas.Selection(), std::vector<DCtrl*>{c.selected});
        const int pointedKey = c.pointed->GetDevice();
        const QPointer<DCtrl> pointed = c.pointed;
        main.selected.clear();
        designer_test::ChooseFromMenuAt(canvas, Shown(c.pointed->geometry().topLeft() + QPoint(10, 10)), c.path);
        const bool told = std::find(main.selected.begin(), main.selected.end(), pointedKey) != main.selected.end();
        EXPECT_TRUE(told) << "the main window selects what the right click points at";
        if (pointed) {
            EXPECT_EQ(canvas.Selection(), std::vector<DCtrl*>{pointed.data()}) << "the right click selects what it points at";
        }
        c.expect();
        designer_test::MoveTo(canvas, Shown(QPoint(450, 20)));
    }
}

// Two texts selected together share one frame, which covers the loudspeaker between them: a right
// click on the loudspeaker opens its own menu, whose "remove" removes it and leaves the texts.
TEST_F(ElementMenuTest, ARightClickOnAnElementInsideTheFrameOfASelectionIsThatElements)
{
    designer::DParentCtrl& canvas = designer->Canvas();
    QPointer<DCtrl> above = Text("above", 0.3f, 0.3f);
    QPointer<DCtrl> below = Text("below", 0.3f, 2.3f);
    QPointer<DCtrl> between = Box("between", 1.0f, 1.3f);
    const int betweenKey = between->GetDevice();
    QApplication::processEvents();
    canvas.Select({above, below});
    ASSERT_TRUE(canvas.SelectionFrame().isVisible());
    const QPoint at = Shown(between->geometry().center());
    ASSERT_TRUE(canvas.SelectionFrame().GetData()->Contains(rack::PixelPoint{at.x(), at.y()})) << "the frame is drawn over it";

    designer_test::ChooseFromMenuAt(canvas, at, {"remove"});
    EXPECT_EQ(removedKeys, std::vector<int>{betweenKey});
    EXPECT_TRUE(between.isNull());
    ASSERT_FALSE(above.isNull());
    ASSERT_FALSE(below.isNull());
    designer_test::MoveTo(canvas, at + QPoint(3, 3));

    // A right click on a text of the selection opens the selection's menu: both go.
    canvas.Select({above, below});
    designer_test::ChooseFromMenuAt(canvas, Shown(above->geometry().center()), {"remove"});
    EXPECT_TRUE(above.isNull());
    EXPECT_TRUE(below.isNull());
}

} // namespace
