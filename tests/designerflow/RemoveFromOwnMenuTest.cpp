// Removing an element, a tile or a device from its own menu as a user does it, with the mouse
// through the window system: a click selects it, a right click opens its menu, a click on the
// menu's entry removes it, and the mouse goes on over the place where it was and a picture is
// dropped there. Qt delivers the next events to the widgets it remembers from the press, so the
// widget that took the press must still be there when its handler ends: the program goes on, and
// the designer and the main window show the element or device gone.

#include "../app/DesignerSimFixture.h"
#include "../designer/DesignerTestSupport.h"
#include "designer/DGroup.h"
#include "designer/DParentCtrl.h"
#include "designer/DesignerScroller.h"
#include "designer/PropertiesWindow.h"
#include "designer/Sonvard3Test1.h"
#include "device/ui/DeviceCtrl.h"
#include "shell/GroupSystem.h"

#include <QDockWidget>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace own_menu_removal {

using designer_test::ChooseFromMenuAt;
using designer_test::ClickAt;
using designer_test::DragBy;
using designer_test::MoveTo;

// Runs a step once, inside the loop of the next menu that opens, as another part of the program
// may act while a menu waits for the user; a menu still open two hundred looks later (a second of
// the looks' period, however long a starved machine makes them) is closed and noted.
class WhileMenuOpen {
public:
    explicit WhileMenuOpen(std::function<void()> step) : step_(std::move(step))
    {
        timer_.setInterval(kLookMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] { check(); });
        timer_.start();
    }
    bool done = false;
    bool leftOpen = false;

private:
    void check()
    {
        if (!QApplication::activePopupWidget()) {
            if (done)
                timer_.stop();
            return;
        }
        if (!done) {
            step_();
            done = true;
        } else if (++looksSince_ > kLooksLeftOpen) {
            leftOpen = true;
            timer_.stop();
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        }
    }

    static constexpr int kLookMs = 5;
    static constexpr int kLooksLeftOpen = 1000 / kLookMs;

    std::function<void()> step_;
    int looksSince_ = 0;
    QTimer timer_;
};

class RemoveFromOwnMenuTest : public DesignerSimTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A processor and a column loudspeaker found on the network.
        OpenWithPeers({{"127.0.45.1", 110, "NV-P12"}, {"127.0.45.2", 106, "NV-J12"}});
        pane_ = FloatDesignerPane({1100, 760});
        ASSERT_NE(pane_, nullptr);
        Designer().SetZoom(2.0f);
        QApplication::processEvents();
    }

    designer::DParentCtrl& Canvas() const { return Designer().Canvas(); }
    QWindow* DesignerWindow() const { return pane_->window()->windowHandle(); }

    // A point of the canvas brought into view, as a user scrolls to it.
    QPoint InView(QPoint canvasPoint) const
    {
        designer::DesignerScroller& scroller = Designer().Scroller();
        const QPoint scrolled(scroller.horizontalScrollBar()->value(), scroller.verticalScrollBar()->value());
        if (!QRect(scrolled, scroller.viewport()->size()).adjusted(5, 5, -5, -5).contains(canvasPoint))
            scroller.ensureVisible(canvasPoint.x(), canvasPoint.y());
        QApplication::processEvents();
        return canvasPoint;
    }

    // A picture dragged from outside and dropped on the sheet at a canvas point; the drag's
    // events reach the designer's window, which hands them to the widget under the point. Waits
    // until the picture is in.
    void DropPicture(QPoint canvasPoint)
    {
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QMimeData data;
        data.setImageData(picture);
        const QPoint at = Canvas().mapTo(pane_->window(), InView(canvasPoint));
        const Qt::DropActions actions = Qt::CopyAction;
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(DesignerWindow(), &enter);
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(DesignerWindow(), &move);
        QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, {});
        QApplication::sendEvent(DesignerWindow(), &drop);
        EXPECT_TRUE(designer_test::WaitUntilTakenIn(Canvas()));
    }

    int Count(std::string_view type) const
    {
        int count = 0;
        for (const auto& tile : Designer().Tiles())
            count += tile && tile->GetTypeText() == type;
        return count;
    }

    // The Items list has one row per element that is no caption, and nothing is selected.
    void ExpectListedAndNothingSelected() const
    {
        int elements = 0;
        for (const auto& tile : Designer().Tiles())
            elements += tile && !tile->IsSlave();
        EXPECT_EQ(Designer().Items().rowCount(), elements);
        EXPECT_TRUE(Canvas().Selection().empty());
        EXPECT_FALSE(Canvas().SelectionFrame().isVisible());
        const std::vector<QString> rows = Designer().Properties().RowLabels();
        EXPECT_NE(std::find(rows.begin(), rows.end(), QString("Sheet Width")), rows.end());
    }

    QDockWidget* pane_ = nullptr;
};

// Texts, bitmaps, racks, group tiles and the tiles of planned and found devices, each removed by
// "remove" from its own menu, opened by a right click on its handle or inside it; and two texts
// framed together, removed through their common frame.
TEST_F(RemoveFromOwnMenuTest, AnElementRemovedFromItsOwnMenuLeavesTheDesignerWorking)
{
    designer::Sonvard3Test1& designer = Designer();
    const int found = devids_[0];
    const int planned = AddPlanned(110, "NV-P12", "Planned");
    ASSERT_NE(planned, -1);
    const int groupsBefore = window_->Groups().GetCount();
    const auto deviceTile = [&](int devid, float x, float y) -> designer::DCtrl* {
        if (devid != planned) {
            device::DeviceInfo info;
            EXPECT_EQ(window_->Devices().GetDeviceInfo(devid, info), 0);
            designer.PlaceDeviceCtrl(info, {});
        }
        designer::DCtrl* tile = TileOf(devid);
        if (tile)
            tile->SetPos(x, y);
        return tile;
    };
    const auto last = [&] { return designer.Tiles().back().data(); };

    struct Case {
        const char* name;
        std::function<designer::DCtrl*()> make;
        // Where the right click lands: the handle in the middle of the frame, or the element
        // itself beside the handle (a group tile's page covers the tile).
        bool onHandle;
    };
    const Case cases[] = {
        {"text", [&] { designer.AddTextCtrl(0.5, 0.5); return last(); }, true},
        {"bitmap", [&] { designer.AddBitmapCtrl(0.5, 0.5); return last(); }, true},
        {"rack", [&] { designer.AddRackCtrl(0.5, 0.5, 6); return last(); }, false},
        {"group tile", [&] { return designer.AddDefaultGroupCtrl(0.5, 0.5, -1); }, true},
        {"found device's tile", [&] { return deviceTile(found, 0.5f, 0.5f); }, true},
        {"planned device's tile", [&] { return deviceTile(planned, 0.5f, 0.5f); }, true},
        {"text off the handle", [&] { designer.AddTextCtrl(0.5, 0.5); return last(); }, false},
    };
    int bitmaps = Count(rack::kBitmapType);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<designer::DCtrl> element = c.make();
        ASSERT_NE(element, nullptr);
        QApplication::processEvents();
        const QRect place = element->geometry();
        const QPoint middle = InView(place.center());
        const QPoint corner = InView(place.bottomRight() - QPoint(3, 3));
        const QPoint beside = InView(QPoint(place.left() + std::max(10, place.width() / 4), middle.y()));
        ClickAt(Canvas(), corner);
        ASSERT_EQ(Canvas().Selection(), std::vector<designer::DCtrl*>{element.data()});
        ASSERT_TRUE(element->HandleFrame()->isVisible());
        const QPoint menuAt = c.onHandle ? middle : beside;
        // The frame only shows: the press reaches the element (or a control of it) under it.
        QWidget* hit = Canvas().childAt(menuAt);
        if (c.onHandle) {
            designer::DRectCtrl* frame = element->HandleFrame();
            ASSERT_NE(frame->HitTest(frame->mapFrom(&Canvas(), menuAt)), rack::Handle::Outside);
        }
        ASSERT_TRUE(hit == element || element->isAncestorOf(hit)) << (hit ? hit->metaObject()->className() : "none");

        ChooseFromMenuAt(Canvas(), menuAt, {"remove"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return element.isNull(); }, 3000));
        // The mouse goes on over the sheet, clicks where the element was, and a picture comes.
        MoveTo(Canvas(), middle + QPoint(7, 5));
        MoveTo(Canvas(), corner);
        ClickAt(Canvas(), middle);
        DropPicture(middle);
        ++bitmaps;
        EXPECT_EQ(Count(rack::kBitmapType), bitmaps);
        ExpectListedAndNothingSelected();
        // The dropped picture makes way for the next case.
        designer.SelectCtrls(0);
        designer.Tiles().back()->SetPos(5.0f, 5.0f);
    }
    EXPECT_EQ(window_->Groups().GetCount(), groupsBefore);
    EXPECT_EQ(window_->Devices().FindDeviceHandler(planned), nullptr) << "a planned device goes with its tile";
    EXPECT_NE(window_->Devices().FindDeviceHandler(found), nullptr) << "a found device only leaves the rack";

    // Two texts in a rubber band, removed through the menu of their common frame.
    designer.AddTextCtrl(0.5, 0.5);
    QPointer<designer::DCtrl> first = last();
    designer.AddTextCtrl(0.5, 1.5);
    QPointer<designer::DCtrl> second = last();
    QApplication::processEvents();
    const QRect both = first->geometry().united(second->geometry()).adjusted(-20, -20, 20, 20);
    InView(both.topLeft());
    QTest::mousePress(DesignerWindow(), Qt::LeftButton, {}, Canvas().mapTo(pane_->window(), both.topLeft()));
    QTest::mouseMove(DesignerWindow(), Canvas().mapTo(pane_->window(), both.center()));
    QTest::mouseMove(DesignerWindow(), Canvas().mapTo(pane_->window(), both.bottomRight()));
    QTest::mouseRelease(DesignerWindow(), Qt::LeftButton, {}, Canvas().mapTo(pane_->window(), both.bottomRight()));
    ASSERT_EQ(Canvas().Selection().size(), 2u);
    const std::optional<rack::PixelRect> framed = Canvas().SelectionFrame().GetData();
    ASSERT_TRUE(framed.has_value());
    ChooseFromMenuAt(Canvas(), InView(QPoint((framed->left + framed->right) / 2, (framed->top + framed->bottom) / 2)),
                     {"remove"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull() && second.isNull(); }, 3000));
    MoveTo(Canvas(), both.center());
    DropPicture(both.center());
    EXPECT_EQ(Count(rack::kBitmapType), bitmaps + 1);
    ExpectListedAndNothingSelected();
}

// A device removed through "Device Menu" of its tile in the designer, and one removed through
// the menu of its tile in the main window's device list: the tile, its row, its page and its
// tab go, and the mouse goes on over the list, the tabs and the sheet.
TEST_F(RemoveFromOwnMenuTest, ADeviceRemovedFromItsTilesMenuLeavesTheWindowsWorking)
{
    designer::Sonvard3Test1& designer = Designer();
    auto* tree = window_->findChild<QTreeWidget*>("DeviceTree");
    auto* tabs = window_->findChild<QTabWidget*>("DeviceView");
    ASSERT_TRUE(tree && tabs);
    const auto hasTab = [tabs](int devid) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabBar()->tabData(i).toInt() == devid)
                return true;
        return false;
    };
    const auto listTile = [&](int devid) -> deviceui::DeviceCtrl* {
        device::CDeviceHandler* handler = window_->Devices().FindDeviceHandler(devid);
        return handler ? dynamic_cast<deviceui::DeviceCtrl*>(handler->GetControl()) : nullptr;
    };

    // In the designer: the column loudspeaker's tile, "Device Menu", "Remove Device".
    const int column = devids_[1];
    device::DeviceInfo info;
    ASSERT_EQ(window_->Devices().GetDeviceInfo(column, info), 0);
    designer.PlaceDeviceCtrl(info, {});
    QPointer<designer::DCtrl> tile = TileOf(column);
    ASSERT_NE(tile, nullptr);
    tile->SetPos(0.5f, 0.5f);
    QApplication::processEvents();
    const QPoint middle = InView(tile->geometry().center());
    ClickAt(Canvas(), middle);
    ASSERT_EQ(Canvas().Selection(), std::vector<designer::DCtrl*>{tile.data()});
    ChooseFromMenuAt(Canvas(), middle, {"Device Menu", "Remove Device"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return tile.isNull() && !window_->Devices().FindDeviceHandler(column); },
                                5000));
    MoveTo(Canvas(), middle + QPoint(3, 3));
    ClickAt(Canvas(), middle);
    DropPicture(middle);
    EXPECT_EQ(Count(rack::kBitmapType), 1);
    EXPECT_FALSE(hasTab(column));

    // In the main window's device list: the processor's tile selects it and shows its tab; its
    // menu removes it.
    const int processor = devids_[0];
    QPointer<deviceui::DeviceCtrl> listed = listTile(processor);
    ASSERT_NE(listed, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed->isVisible() && !listed->visibleRegion().isEmpty(); }, 3000));
    ClickAt(*listed, listed->rect().center());
    const auto shownTab = [tabs] { return tabs->tabBar()->tabData(tabs->currentIndex()).toInt(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownTab() == processor; }, 3000));
    const QRect tabPlace = tabs->tabBar()->tabRect(tabs->currentIndex());
    const QPoint tileAt = listed->mapTo(tree, listed->rect().center());
    ChooseFromMenuAt(*listed, listed->rect().center(), {"Remove Device"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed.isNull() && !window_->Devices().FindDeviceHandler(processor); },
                                5000));
    EXPECT_FALSE(hasTab(processor));
    EXPECT_EQ(TileOf(processor), nullptr);
    MoveTo(*tree, tileAt + QPoint(4, 2));
    ClickAt(*tree, tileAt);
    MoveTo(*tabs->tabBar(), tabPlace.center());
    ClickAt(*tabs->tabBar(), tabPlace.center());
    MoveTo(*tabs, tabs->rect().center());
    EXPECT_TRUE(window_->Devices().GetDeviceIds().empty());
}

// A device removed by the program while the menu of its tile is open (its pending disconnect
// done, a remove-all) takes its tile and the menu along, in the device list and in the designer;
// the main window's "Device" menu shown for it before offers nothing that still reaches it.
TEST_F(RemoveFromOwnMenuTest, ATilesMenuClosesWhenItsDeviceGoesMeanwhile)
{
    // A device known on the network but not connected: its removal is immediate.
    device::DeviceInfo info;
    info.Con.Ethernet({127, 0, 45, 9});
    info.DevName = "NV-P12";
    info.Kennung = 1;
    window_->Devices().AddPhysicalDevice(info, nullptr);
    const int unlinked = window_->Devices().GetDeviceIds().back();
    device::CDeviceHandler* handler = window_->Devices().FindDeviceHandler(unlinked);
    ASSERT_NE(handler, nullptr);
    QPointer<deviceui::DeviceCtrl> listed = dynamic_cast<deviceui::DeviceCtrl*>(handler->GetControl());
    ASSERT_NE(listed, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed->isVisible() && !listed->visibleRegion().isEmpty(); }, 3000));
    auto* tree = window_->findChild<QTreeWidget*>("DeviceTree");
    ASSERT_NE(tree, nullptr);
    const QPoint tileAt = listed->mapTo(tree, listed->rect().center());
    // The main window's "Device" menu of the selected device, shown before the device goes.
    window_->Devices().GUI_SelectDevice(unlinked, false);
    QMenu* file = window_->menuBar()->findChild<QMenu*>("File");
    ASSERT_NE(file, nullptr);
    emit file->aboutToShow();
    QMenu* deviceMenu = file->findChild<QMenu*>("Device");
    ASSERT_NE(deviceMenu, nullptr);
    emit deviceMenu->aboutToShow();
    QPointer<QAction> edit = deviceMenu->findChild<QAction*>("Edit");
    ASSERT_NE(edit, nullptr);
    {
        WhileMenuOpen removal([&] { window_->Devices().GUI_RemoveDevice(unlinked, 1); });
        ClickAt(*listed, listed->rect().center(), Qt::RightButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return removal.done; }, 3000)) << "no menu came";
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 3000));
        EXPECT_FALSE(removal.leftOpen) << "the menu stayed open without its tile";
    }
    EXPECT_TRUE(listed.isNull());
    MoveTo(*tree, tileAt);
    ClickAt(*tree, tileAt);
    // Its entries, chosen now, do nothing: there is no device left to edit.
    bool dialogShown = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            dialogShown = true;
            dialog->close();
        }
    });
    closer.start(20);
    if (edit)
        edit->trigger();
    QTest::qWait(100);
    EXPECT_FALSE(dialogShown);

    // A planned device's tile in the designer, its menu open when the device is removed.
    const int planned = AddPlanned(110, "NV-P12", "Planned");
    QPointer<designer::DCtrl> tile = TileOf(planned);
    ASSERT_NE(tile, nullptr);
    tile->SetPos(0.5f, 0.5f);
    QApplication::processEvents();
    const QPoint middle = InView(tile->geometry().center());
    ClickAt(Canvas(), tile->geometry().bottomRight() - QPoint(2, 2));
    ASSERT_EQ(Canvas().Selection(), std::vector<designer::DCtrl*>{tile.data()});
    {
        WhileMenuOpen removal([&] { window_->Devices().GUI_RemoveDevice(planned, 1); });
        ClickAt(Canvas(), middle, Qt::RightButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return removal.done; }, 3000)) << "no menu came";
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 3000));
        EXPECT_FALSE(removal.leftOpen) << "the menu stayed open without its tile";
    }
    EXPECT_TRUE(tile.isNull());
    MoveTo(Canvas(), middle);
    DropPicture(middle);
    EXPECT_EQ(Count(rack::kBitmapType), 1);
    ExpectListedAndNothingSelected();
}

// A right click on an element that is not selected, beside a selected rack, at two zooms: on the
// middle of a text 3 cm from the rack, and on the text's edge next to the rack (where, at 100
// pixels per metre, the rack's frame reaches over the text for its handles). "remove" in the menu
// that opens removes the text; the rack stays with its name and place, and the mouse goes on.
TEST_F(RemoveFromOwnMenuTest, RemoveInTheMenuOfAnElementNotSelectedRemovesThatElement)
{
    designer::Sonvard3Test1& designer = Designer();
    struct Case {
        float zoom;
        float scale; // pixels per metre
        bool onEdge;
        bool onRacksFrame; // the right click lands on the rack's frame, which lies over the text
    };
    const Case cases[] = {{1.0f, 100.0f, false, false},
                          {1.0f, 100.0f, true, true},
                          {2.0f, 200.0f, false, false},
                          {2.0f, 200.0f, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("zoom " + std::to_string(c.zoom) + (c.onEdge ? ", the text's edge" : ", the text's middle"));
        designer.SetZoom(c.zoom);
        QApplication::processEvents();
        ASSERT_FLOAT_EQ(Canvas().Zoom(), c.scale);
        designer.AddRackCtrl(0.5, 0.5, 6);
        QPointer<designer::DCtrl> rack = designer.Tiles().back().data();
        const rack::MetreRect rackPlace = rack->Rect();
        designer.AddTextCtrl(rackPlace.right + 0.03, 0.5);
        QPointer<designer::DCtrl> text = designer.Tiles().back().data();
        text->SetName("Stage left");
        QApplication::processEvents();
        const std::string rackName = rack->GetName();
        ASSERT_FALSE(rackName.empty());

        ClickAt(Canvas(), InView(rack->geometry().bottomRight() - QPoint(3, 3)));
        ASSERT_EQ(Canvas().Selection(), std::vector<designer::DCtrl*>{rack.data()});
        const QRect place = text->geometry();
        const QPoint at = InView(c.onEdge ? QPoint(place.left() + 1, rack->geometry().center().y()) : place.center());
        // The rack's frame may be drawn over the text there; the press reaches the text.
        QWidget* hit = Canvas().childAt(at);
        if (c.onRacksFrame) {
            designer::DRectCtrl* frame = rack->HandleFrame();
            ASSERT_NE(frame->HitTest(frame->mapFrom(&Canvas(), at)), rack::Handle::Outside);
        }
        ASSERT_TRUE(hit == text || text->isAncestorOf(hit)) << (hit ? hit->metaObject()->className() : "none");

        ChooseFromMenuAt(Canvas(), at, {"remove"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return text.isNull(); }, 3000)) << "the text stayed";
        ASSERT_FALSE(rack.isNull()) << "the rack went";
        EXPECT_EQ(rack->GetName(), rackName);
        EXPECT_EQ(rack->Rect(), rackPlace);
        EXPECT_EQ(Count(rack::kTextType), 0);
        EXPECT_EQ(Count(rack::kRackType), 1);
        MoveTo(Canvas(), at + QPoint(4, 3));
        ClickAt(Canvas(), at);
        ExpectListedAndNothingSelected();
        designer.PurgeCtrls();
    }
}

// A copy pasted and dragged away stays selected; "remove" in the menu of the original removes the
// original, and the copy stays where it was dragged. For a text and for a group tile, whose copy
// is a new group of the system.
TEST_F(RemoveFromOwnMenuTest, AfterAPasteAndADragRemoveInTheOriginalsMenuRemovesTheOriginal)
{
    designer::Sonvard3Test1& designer = Designer();
    ASSERT_FLOAT_EQ(Canvas().Zoom(), 200.0f);
    struct Case {
        const char* name;
        std::function<designer::DCtrl*()> make;
        QPoint grip;    // where the copy is dragged by, from its top left corner
        QPoint pointed; // where the original is right-clicked, from its top left corner
    };
    const Case cases[] = {
        {"text", [&] { designer.AddTextCtrl(0.5, 0.5); return designer.Tiles().back().data(); }, {100, 80}, {20, 20}},
        {"group tile", [&] { return designer.AddDefaultGroupCtrl(0.5, 0.5, -1); }, {20, 105}, {20, 105}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int groupsBefore = window_->Groups().GetCount();
        QPointer<designer::DCtrl> original = c.make();
        ASSERT_NE(original, nullptr);
        const int originalKey = original->GetDevice();
        QApplication::processEvents();
        const QPoint corner = original->geometry().topLeft();
        ClickAt(Canvas(), InView(corner + c.pointed));
        ASSERT_EQ(Canvas().Selection(), std::vector<designer::DCtrl*>{original.data()});
        ChooseFromMenuAt(Canvas(), InView(corner + c.pointed), {"copy"});
        ChooseFromMenuAt(Canvas(), InView(QPoint(1400, 1200)), {"paste"});
        ASSERT_EQ(Canvas().Selection().size(), 1u);
        QPointer<designer::DCtrl> copy = Canvas().Selection().front();
        ASSERT_NE(copy.data(), original.data());
        EXPECT_EQ(copy->geometry(), original->geometry());

        // The copy by its body, 200 pixels (1 m) to the right and 40 (0.2 m) down.
        DragBy(Canvas(), InView(corner + c.grip), {200, 40});
        ASSERT_EQ(Canvas().Selection(), std::vector<designer::DCtrl*>{copy.data()});
        EXPECT_NEAR(copy->Rect().left, 1.5f, 1e-4);
        EXPECT_NEAR(copy->Rect().top, 0.7f, 1e-4);
        QWidget* hit = Canvas().childAt(InView(corner + c.pointed));
        ASSERT_TRUE(hit == original || original->isAncestorOf(hit)) << (hit ? hit->metaObject()->className() : "none");

        ChooseFromMenuAt(Canvas(), InView(corner + c.pointed), {"remove"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return original.isNull(); }, 3000)) << "the original stayed";
        ASSERT_FALSE(copy.isNull()) << "the copy went";
        EXPECT_NEAR(copy->Rect().left, 1.5f, 1e-4);
        EXPECT_NEAR(copy->Rect().top, 0.7f, 1e-4);
        if (originalKey != -1) {
            EXPECT_EQ(window_->Groups().FindGroupHandler(originalKey), nullptr);
            EXPECT_NE(window_->Groups().FindGroupHandler(copy->GetDevice()), nullptr);
            EXPECT_EQ(window_->Groups().GetCount(), groupsBefore + 1);
        }
        MoveTo(Canvas(), InView(corner + c.pointed + QPoint(5, 5)));
        ClickAt(Canvas(), InView(corner + c.pointed));
        ExpectListedAndNothingSelected();
        designer.PurgeCtrls();
    }
}

// A right click on the empty sheet while an element is selected opens the sheet's own menu.
TEST_F(RemoveFromOwnMenuTest, ARightClickOnTheEmptySheetOpensTheSheetsMenu)
{
    designer::Sonvard3Test1& designer = Designer();
    designer.AddRackCtrl(0.5, 0.5, 6);
    QPointer<designer::DCtrl> rack = designer.Tiles().back().data();
    QApplication::processEvents();
    ClickAt(Canvas(), InView(rack->geometry().bottomRight() - QPoint(3, 3)));
    ASSERT_EQ(Canvas().Selection(), std::vector<designer::DCtrl*>{rack.data()});
    // 3 m right of and 2 m below the sheet's corner, at 200 pixels per metre.
    const QPoint at = InView(QPoint(600, 400));
    ASSERT_EQ(Canvas().childAt(at), nullptr);
    ChooseFromMenuAt(Canvas(), at, {"Add Primitives", "Add Text"});
    ASSERT_EQ(Count(rack::kTextType), 1);
    const designer::DCtrl* text = designer.Tiles().back().data();
    EXPECT_NEAR(text->Rect().left, 3.0f, 1e-4);
    EXPECT_NEAR(text->Rect().top, 2.0f, 1e-4);
    EXPECT_FALSE(rack.isNull());
    MoveTo(Canvas(), at + QPoint(3, 3));
}

} // namespace own_menu_removal
