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
#include <QElapsedTimer>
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

// A click of a point of a widget, sent to the widget's window as the platform sends it.
void ClickAt(QWidget& widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(widget.window()->windowHandle(), button, {}, widget.mapTo(widget.window(), at));
    QApplication::processEvents();
}

void MoveTo(QWidget& widget, QPoint at)
{
    QTest::mouseMove(widget.window()->windowHandle(), widget.mapTo(widget.window(), at));
    QApplication::processEvents();
}

// Chooses an entry of the next menu that opens, as a user does: the pointer goes over the entry
// and clicks it, through the menu's own window; each entry of the path but the last opens a
// submenu.
class MenuChoice {
public:
    explicit MenuChoice(QStringList path) : path_(std::move(path))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
        timer_.start();
    }
    bool Chosen() const { return next_ == path_.size(); }
    QString failure;

private:
    void step()
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (busy_ || Chosen() || !menu || !menu->isVisible() || !menu->windowHandle())
            return;
        QAction* entry = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == path_[next_])
                entry = action;
        if (!entry || !entry->isEnabled()) {
            failure = "no enabled entry " + path_[next_];
            timer_.stop();
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            return;
        }
        const QPoint at = menu->actionGeometry(entry).center();
        busy_ = true;
        ++next_;
        QTest::mouseMove(menu->windowHandle(), at);
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, at);
        busy_ = false;
    }

    QStringList path_;
    qsizetype next_ = 0;
    bool busy_ = false;
    QTimer timer_;
};

// Right-clicks the point of the widget and chooses the path in the menu that opens.
void ChooseFromMenuAt(QWidget& widget, QPoint at, const QStringList& path)
{
    MenuChoice choice(path);
    ClickAt(widget, at, Qt::RightButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return choice.Chosen() || !choice.failure.isEmpty(); }, 3000))
        << "no menu came";
    EXPECT_TRUE(choice.failure.isEmpty()) << choice.failure.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 3000));
}

// Runs a step once, inside the loop of the next menu that opens, as another part of the program
// may act while a menu waits for the user; a menu still open a second later is closed and noted.
class WhileMenuOpen {
public:
    explicit WhileMenuOpen(std::function<void()> step) : step_(std::move(step))
    {
        timer_.setInterval(5);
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
            since_.start();
        } else if (since_.elapsed() > 1000) {
            leftOpen = true;
            timer_.stop();
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
        }
    }

    std::function<void()> step_;
    QElapsedTimer since_;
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
        QWidget* hit = Canvas().childAt(menuAt);
        if (c.onHandle)
            ASSERT_EQ(hit, element->HandleFrame());
        else
            ASSERT_TRUE(hit == element || element->isAncestorOf(hit))
                << (hit ? hit->metaObject()->className() : "none");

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

} // namespace own_menu_removal
