// Devices in the running main window: planned devices of every model family get their pages,
// tabs and monitor columns from the program folder's pages and leave nothing behind; a device
// found on the network takes over the probe's link and its page talks to the device. A
// screenshot of the window with its devices goes to the build tree.

#include "MainWindowFixture.h"
#include "app/DesignerHost.h"
#include "app/DeviceViews.h"
#include "app/GroupViews.h"
#include "comm/ComClass.h"
#include "designer/Sonvard3Test1.h"
#include "device/DeviceConstants.h"
#include "device/NewBar_Group.h"
#include "guiobj/CBase.h"
#include "guiobj/CFactory.h"
#include "guiobj/IIRDiagramObj.h"
#include "models/ModelSimSupport.h"
#include "shell/DeviceSystem.h"
#include "shell/GroupSystem.h"
#include "device/ui/DeviceCtrl.h"
#include "device/ui/DeviceMenu.h"
#include "widgets/ColumnList.h"

#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <thread>

#include <filesystem>

namespace {

// One device type of every model family, with its product in the program folder, as the "Add
// Device" menu offers them (it leaves out type 99).
const std::pair<int, const char*> kFamilies[] = {
    {111, "NV-P24SX"}, {102, "NV-Z6S"}, {106, "NV-J12"},  {107, "NV-K3-4S"}, {110, "NV-P12"},  {114, "NV-P24L"},
    {115, "WUX2448"}, {116, "RWB200"}, {120, "NV-P44"}, {124, "NV-K8S"},   {125, "VORQ8.4"}};

class DeviceWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        window_ = open();
        window_->resize(1200, 800);
    }

    void TearDown() override
    {
        window_->EarlyClose();
        window_.reset();
    }

    // Waits with the event loop running.
    static bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return QTest::qWaitFor(done, timeoutMs);
    }

    void SaveScreenshot(const char* name)
    {
        const std::filesystem::path folder = SONVARD_BINARY_DIR "/test-output/app";
        std::filesystem::create_directories(folder);
        window_->grab().save(QString::fromStdString((folder / name).string()));
    }

    int AddPlanned(int type, const char* product)
    {
        device::NewBar_Group entry;
        entry.Type = type;
        entry.DevName = product;
        window_->Devices().AddDeviceByMenu(entry);
        return entry.devid;
    }

    // Runs answer on the first visible top-level widget of type W once one shows up (inside the
    // modal run that is about to start).
    template <typename W>
    static void WhenShown(std::function<void(W&)> answer)
    {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, answer] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<W*>(widget); found && found->isVisible()) {
                    poll->stop();
                    poll->deleteLater();
                    answer(*found);
                    return;
                }
        });
        poll->start(20);
    }

    // The page shown in the current tab of tabs (each page sits in a scroll area of its own).
    static QWidget* ShownPage(QTabWidget& tabs)
    {
        auto* scroller = qobject_cast<QScrollArea*>(tabs.currentWidget());
        return scroller ? scroller->widget() : nullptr;
    }

    std::unique_ptr<app::Sonvard3> window_;
};

TEST_F(DeviceWindowTest, PlannedDevicesOfEveryFamilyShowTheirPagesAndGoWithoutTrace)
{
    shell::DeviceSystem& devices = window_->Devices();
    app::DeviceViews& views = window_->GetDeviceViews();
    const auto keysBefore = window_->Hub().GetDeviceKeys();
    std::vector<int> ids;
    for (const auto& [type, product] : kFamilies) {
        device::NewBar_Group entry;
        entry.Type = type;
        entry.DevName = product;
        devices.AddDeviceByMenu(entry);
        ASSERT_NE(entry.devid, -1) << product;
        ids.push_back(entry.devid);
        ASSERT_NE(views.DevicePage(entry.devid), nullptr) << product;
        EXPECT_GT(views.DevicePage(entry.devid)->GetObjectCount(), 3) << product;
        EXPECT_GT(views.MonitorPage(entry.devid)->GetObjectCount(), 1) << product;
    }
    EXPECT_EQ(views.TabCount(), 1 + int(std::size(kFamilies)));
    EXPECT_EQ(views.MonitoringList().GetCount(), int(std::size(kFamilies)));
    EXPECT_EQ(ShownPage(*window_->DeviceTabs()), views.DevicePage(ids.back()));
    QTest::qWait(150); // a live-data pass or two
    SaveScreenshot("planned-devices.png");

    device::GroupInfo group;
    group.Type = 1102;
    group.TypeName = "Group1CH";
    ASSERT_EQ(window_->Groups().GUI_AddGroup(group), 0);
    EXPECT_EQ(window_->GetGroupViews().TabCount(), 2);

    for (int devid : ids)
        devices.GUI_RemoveDevice(devid, 1);
    window_->Groups().GUI_RemoveGroup(group.groupid, false, false, true);
    EXPECT_EQ(window_->GetGroupViews().TabCount(), 1);
    EXPECT_EQ(devices.GetCount(), 0);
    EXPECT_EQ(views.TabCount(), 1);
    EXPECT_EQ(views.MonitoringList().GetCount(), 0);
    EXPECT_EQ(window_->Hub().GetDeviceKeys(), keysBefore);
}

// The group tab bar follows (61000, 0) of device key 0, from any thread.
TEST_F(DeviceWindowTest, GroupChoiceShowsItsTab)
{
    device::GroupInfo front;
    front.Type = 1102;
    front.TypeName = "Group1CH";
    ASSERT_EQ(window_->Groups().GUI_AddGroup(front), 0);
    device::GroupInfo rear = front;
    rear.UserName = "rear";
    ASSERT_EQ(window_->Groups().GUI_AddGroup(rear), 0);
    for (const int chosen : {rear.groupid, front.groupid}) {
        std::thread([&] { window_->Hub().PublishValue<int>(0, model::Obj(61000, 0), {chosen}, 0, nullptr); }).join();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window_->GetGroupViews().CurrentGroupTab() == chosen; }, 2000));
    }
}

// Every group kind the designer's menu offers ("Add Group") gets a page of the program folder on
// the Group Pages, bound to the new group.
TEST_F(DeviceWindowTest, EveryGroupOfTheDesignersMenuGetsItsPage)
{
    QMenu menu;
    window_->Designer().Designer().BuildAddMenu(menu, QPoint(100, 100));
    QMenu* groups = nullptr;
    for (QAction* entry : menu.actions())
        if (entry->menu() && entry->text() == "Add Group")
            groups = entry->menu();
    ASSERT_NE(groups, nullptr);
    ASSERT_FALSE(groups->actions().empty());
    for (QAction* kind : groups->actions()) {
        SCOPED_TRACE(kind->text().toStdString());
        const std::vector<int> before = window_->Groups().GetGroupIds();
        kind->trigger();
        const std::vector<int> after = window_->Groups().GetGroupIds();
        ASSERT_EQ(after.size(), before.size() + 1);
        guiobj::CFactory* page = window_->GetGroupViews().GroupPage(after.back());
        ASSERT_NE(page, nullptr);
        EXPECT_GT(page->GetObjectCount(), 0) << "the page holds the group's controls";
        std::vector<guiobj::CIIRDiagramObj*> equalisers;
        EXPECT_TRUE(page->GetIIRDiagramObjs(equalisers) && !equalisers.empty());
    }
}

// A group made as the designer makes it gets the shipped group page, whose equaliser shows as
// many bands as the group's band count says, each with the group's own values; a count changed
// while the group has members changes nothing.
TEST_F(DeviceWindowTest, AGroupPagesEqualiserFollowsTheBandCount)
{
    device::GroupInfo group;
    group.Type = device::kGroupTypeFromDevice;
    group.TypeName = device::kGroupTypeTextFromDevice;
    ASSERT_EQ(window_->Groups().GUI_AddGroup(group), 0);
    guiobj::CFactory* page = window_->GetGroupViews().GroupPage(group.groupid);
    ASSERT_NE(page, nullptr);
    std::vector<guiobj::CIIRDiagramObj*> equalisers;
    ASSERT_TRUE(page->GetIIRDiagramObjs(equalisers));
    ASSERT_EQ(equalisers.size(), 1u);
    guiobj::CIIRDiagramObj& eq = *equalisers[0];
    EXPECT_TRUE(eq.BandKeys().empty());
    model::CDispatchBase& hub = window_->Hub();
    hub.PublishValue<int>(group.groupid, model::Obj(62010, 4 * 2 + 11), {2500}, 0, nullptr);

    const struct {
        int count;
        std::vector<int> keys;
    } steps[] = {{3, {10, 14, 18}}, {1, {10}}, {6, {10, 14, 18, 22, 26, 30}}, {0, {}}, {3, {10, 14, 18}}};
    for (const auto& step : steps) {
        hub.PublishValue<int>(group.groupid, model::Obj(62003, 6), {step.count}, 0, nullptr);
        EXPECT_EQ(eq.BandKeys(), step.keys) << step.count;
        if (&step == &steps[0]) {
            EXPECT_EQ(eq.GetFreq(18), 2500.0f) << "a band shows the group's own value";
        }
    }

    // A group with members keeps its bands.
    const int planned = PlanDevice(*window_, 110, "NV-P12", "member");
    ASSERT_NE(planned, -1);
    ASSERT_EQ(window_->Groups().GetGroupInfo(group.groupid, group), 0);
    device::_GroupInfoGui record;
    record.id = group.duid;
    record.features = device::GroupFeature::FromDevice;
    record.typeId = group.Type;
    ASSERT_EQ(window_->Groups().Group_AddDevice(planned, record, 0), 0);
    hub.PublishValue<int>(group.groupid, model::Obj(62003, 6), {1}, 0, nullptr);
    EXPECT_EQ(eq.BandKeys(), (std::vector<int>{10, 14, 18}));

    // The page as a user meets it, its bands set by the group.
    for (int band = 0; band < 3; ++band) {
        const auto sid = [band](int field) { return uint16_t(4 * band + 10 + field); };
        hub.PublishValue<int>(group.groupid, model::Obj(62010, sid(0)), {1}, 0, nullptr);
        hub.PublishValue<int>(group.groupid, model::Obj(62010, sid(1)), {100 * (1 + 9 * band)}, 0, nullptr);
        hub.PublishValue<int>(group.groupid, model::Obj(62010, sid(2)), {60 - 50 * band}, 0, nullptr);
        hub.PublishValue<int>(group.groupid, model::Obj(62010, sid(3)), {1400}, 0, nullptr);
    }
    eq.FlushPending();
    const std::filesystem::path folder = SONVARD_BINARY_DIR "/test-output/pages";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(page->grab().save(QString::fromStdString((folder / "page-group.png").string())));
}

// A device or group page keeps its designed size and stays inside its pane, which lets it scroll
// when the pane is smaller (a large page drew over the next pane's title).
TEST_F(DeviceWindowTest, PagesStayInsideTheirPanesAndScroll)
{
    // Zoomed pages, larger than the panes' small sizes.
    window_->GetDeviceViews().ZoomPages(4.0f);
    window_->GetGroupViews().ZoomPages(4.0f);
    const int devid = AddPlanned(125, "VORQ8.4");
    guiobj::CFactory* page = window_->GetDeviceViews().DevicePage(devid);
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->height(), 200) << "the zoomed page is taller than the small pane";
    device::GroupInfo group;
    group.Type = 1102;
    group.TypeName = "Group1CH";
    ASSERT_EQ(window_->Groups().GUI_AddGroup(group), 0);
    guiobj::CFactory* groupPage = window_->GetGroupViews().GroupPage(group.groupid);
    ASSERT_NE(groupPage, nullptr);
    auto* groupTabs = window_->findChild<QTabWidget*>("GroupView");
    ASSERT_NE(groupTabs, nullptr);
    groupTabs->setCurrentIndex(groupTabs->count() - 1);

    const struct {
        const char* pane;
        QWidget* page;
        QTabWidget* tabs;
    } cases[] = {{"DevManager", page, window_->DeviceTabs()}, {"GroupManager", groupPage, groupTabs}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pane);
        auto* pane = window_->findChild<QDockWidget*>(c.pane);
        ASSERT_NE(pane, nullptr);
        ASSERT_EQ(ShownPage(*c.tabs), c.page);
        const QSize designed = c.page->size();
        for (const QSize paneSize : {QSize(640, 200), QSize(900, 420)}) {
            window_->resizeDocks({pane}, {paneSize.height()}, Qt::Vertical);
            pane->resize(paneSize);
            QCoreApplication::processEvents();
            EXPECT_EQ(c.page->size(), designed) << "the page keeps its own size";
            auto* scroller = qobject_cast<QScrollArea*>(c.tabs->currentWidget());
            ASSERT_NE(scroller, nullptr);
            const QRect view(scroller->viewport()->mapTo(pane, QPoint(0, 0)), scroller->viewport()->size());
            EXPECT_TRUE(pane->rect().contains(view)) << "the visible part stays inside the pane";
            EXPECT_EQ(c.page->parentWidget(), scroller->viewport()) << "the page is clipped to its view";
            EXPECT_EQ(scroller->verticalScrollBar()->maximum() > 0, designed.height() > scroller->viewport()->height());
            EXPECT_EQ(scroller->horizontalScrollBar()->maximum() > 0, designed.width() > scroller->viewport()->width());
        }
    }
    SaveScreenshot("pages-in-panes.png");
}

TEST_F(DeviceWindowTest, AFoundDeviceGoesOnlineAndItsPageTalksToTheDevice)
{
    const model::ObjectList* type = modeltests::DescribedType(110);
    modeltests::DeviceSideSource source(*type);
    sim::Simulator simulator(source);
    std::string error;
    sim::SimDevice* simulated = simulator.AddDevice("127.0.32.1", 0, 110, error);
    ASSERT_NE(simulated, nullptr) << error;
    // Like every device, it holds its control objects and takes its load command.
    sim::ControlObjects control(source.Keys());
    control.Attach(*simulated);
    simulator.Start();

    comm::ComClass probe(window_->GetHandlerHost().GetIOCPPool(), window_->GetGuiExecutor());
    ASSERT_EQ(probe.Connect(0, simulated->Address(), simulated->Port()), 0);
    ASSERT_TRUE(WaitFor([&] { return probe.GetState() == comm::ComConnected; }));

    device::DeviceInfo info;
    info.Con.Ethernet({127, 0, 32, 1});
    info.DevName = "NV-P12";
    info.Kennung = 1;
    shell::DeviceSystem& devices = window_->Devices();
    devices.AddPhysicalDevice(info, &probe);
    ASSERT_EQ(devices.GetCount(), 1);
    const int devid = devices.GetDeviceIds()[0];
    device::CDeviceHandler* handler = devices.FindDeviceHandler(devid);
    ASSERT_TRUE(WaitFor([&] { return (handler->GetStatus() & device::StatusOnline) != 0; }, 10000));
    auto* tree = window_->findChild<QTreeWidget*>("DeviceTree");
    EXPECT_EQ(tree->topLevelItemCount(), 2); // the interfaces and the device's tile

    // The page's gain edit writes into the device, in the device's tenths of a dB.
    guiobj::CFactory* page = window_->GetDeviceViews().DevicePage(devid);
    ASSERT_NE(page, nullptr);
    QLineEdit* gain = nullptr;
    std::vector<guiobj::CBase*> objects;
    page->CollectObjects(objects);
    for (guiobj::CBase* object : objects)
        if (object->GetTypeName() == "EDIT" && object->init.id == 26 && object->init.sid == 10)
            gain = qobject_cast<QLineEdit*>(&object->GetWidget());
    ASSERT_NE(gain, nullptr) << "the gain field of the first output";
    gain->setFocus();
    gain->selectAll();
    QTest::keyClicks(gain, "-7");
    QFocusEvent leave(QEvent::FocusOut); // the edit commits when it loses the focus
    QApplication::sendEvent(gain, &leave);
    int written = 0;
    ASSERT_TRUE(WaitFor([&] {
        return handler->GetObjValueI32(devid, 26, 10, written) == 0 && fakes::SimInt(*simulated, 26, 10) == written &&
               written < 0;
    }));
    EXPECT_EQ(written, -70);

    // A value changed on the device shows on the page once the program reads it.
    const QString before = gain->text();
    simulated->Store().Put(sim::SimObject::Ints(26, 10, {written - 30}));
    dynamic_cast<models::ModelHandler&>(*handler).Connection().SendReadI32(26, 10, true);
    ASSERT_TRUE(WaitFor([&] {
        int shown = 0;
        return handler->GetObjValueI32(devid, 26, 10, shown) == 0 && shown == written - 30;
    }, 10000));
    EXPECT_TRUE(WaitFor([&] { return gain->text() != before; })) << gain->text().toStdString();
    EXPECT_EQ(gain->text().toStdString(), "-10.0 dB");
    SaveScreenshot("found-device.png");

    devices.GUI_DeviceClose(2000);
    simulator.Stop();
}

TEST_F(DeviceWindowTest, ShowDevicePaneBringsItsPaneToTheFrontAndSelects)
{
    const int first = AddPlanned(110, "NV-P12");
    const int second = AddPlanned(120, "NV-P44");
    auto* devicePane = window_->findChild<QDockWidget*>("DevManager");
    auto* groupPane = window_->findChild<QDockWidget*>("GroupManager");
    window_->tabifyDockWidget(devicePane, groupPane);
    groupPane->raise();
    // A pane behind another in a tabbed dock area shows nothing.
    const auto inFront = [](QDockWidget* pane) { return pane->isVisible() && !pane->visibleRegion().isEmpty(); };
    ASSERT_TRUE(WaitFor([&] { return !inFront(devicePane); }));

    window_->ShowDevicePane(first, 1);
    EXPECT_TRUE(WaitFor([&] { return inFront(devicePane) && !inFront(groupPane); }));
    EXPECT_EQ(window_->Devices().GetSelectedDevice(), first);
    EXPECT_EQ(ShownPage(*window_->DeviceTabs()), window_->GetDeviceViews().DevicePage(first));

    window_->ShowDevicePane(second, 2);
    EXPECT_TRUE(WaitFor([&] { return inFront(groupPane) && !inFront(devicePane); }));
    EXPECT_EQ(window_->Devices().GetSelectedDevice(), second);

    // A closed pane opens again; any other kind does nothing at all.
    devicePane->close();
    window_->ShowDevicePane(first, 3);
    EXPECT_FALSE(devicePane->isVisible());
    EXPECT_EQ(window_->Devices().GetSelectedDevice(), second);
    window_->ShowDevicePane(first, 1);
    EXPECT_TRUE(WaitFor([&] { return inFront(devicePane); }));
    EXPECT_EQ(window_->Devices().GetSelectedDevice(), first);
}

TEST_F(DeviceWindowTest, ChoosingADeviceTabSelectsTheDevice)
{
    const int first = AddPlanned(110, "NV-P12");
    const int second = AddPlanned(120, "NV-P44");
    shell::DeviceSystem& devices = window_->Devices();
    ASSERT_EQ(devices.GetSelectedDevice(), second);
    QTabBar* bar = window_->DeviceTabs()->tabBar();
    const auto click = [bar](int devid) {
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabData(i).toInt() == devid)
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    };
    click(first);
    EXPECT_EQ(devices.GetSelectedDevice(), first);
    EXPECT_EQ(ShownPage(*window_->DeviceTabs()), window_->GetDeviceViews().DevicePage(first));

    // The program's own tab changes (selecting, removing a device) are no choice of the user.
    devices.GUI_SelectDevice(second, false);
    EXPECT_EQ(devices.GetSelectedDevice(), second);
    devices.GUI_RemoveDevice(first, 1);
    EXPECT_EQ(devices.GetSelectedDevice(), second);
    // The placeholder with its hint shows only while no device has a page.
    EXPECT_FALSE(bar->isTabVisible(0));
    devices.GUI_RemoveDevice(second, 1);
    EXPECT_TRUE(bar->isTabVisible(0));
    EXPECT_EQ(bar->tabText(0), "Devices");
}

TEST_F(DeviceWindowTest, TheMonitoringWindowShowsEveryMonitorPageAndADeviceChosenInItClosesIt)
{
    const int first = AddPlanned(110, "NV-P12");
    const int second = AddPlanned(120, "NV-P44");
    CtrlColumnList::ColumnList& monitoring = window_->GetDeviceViews().MonitoringList();
    EXPECT_EQ(monitoring.GetMode(), CtrlColumnList::ColumnList::kRows);
    EXPECT_EQ(monitoring.GetCellWidth(), 160);
    EXPECT_EQ(monitoring.GetCellHeight(), 160);

    QAction* meter = window_->findChild<QAction*>("TB_METER");
    ASSERT_NE(meter, nullptr);
    ASSERT_TRUE(meter->isEnabled());
    ASSERT_FALSE(window_->isMaximized());
    const QSize before = window_->size();
    QString title;
    bool listInside = false;
    bool maximized = false;
    WhenShown<QDialog>([&](QDialog& bridge) {
        title = bridge.windowTitle();
        listInside = monitoring.parentWidget() == &bridge && monitoring.isVisible();
        maximized = bridge.isMaximized();
        // A click on a device's monitor page chooses the device.
        QWidget* area = nullptr;
        for (QWidget* widget : window_->GetDeviceViews().MonitorPage(second)->findChildren<QWidget*>())
            if (const guiobj::CBase* object = guiobj::CBase::FromWidget(widget);
                object && object->GetTypeName() == "TRANSBUTTON")
                area = widget;
        ASSERT_NE(area, nullptr);
        QTest::mouseClick(area, Qt::LeftButton);
    });
    meter->trigger(); // returns once the window has closed
    EXPECT_EQ(title, "Monitoring...");
    EXPECT_TRUE(listInside);
    EXPECT_TRUE(maximized);
    EXPECT_EQ(window_->Devices().GetSelectedDevice(), second);
    // The main window is left as it was.
    EXPECT_FALSE(window_->isMaximized());
    EXPECT_EQ(window_->size(), before);
    window_->Hub().PublishValue<int>(0, model::Obj(60000, 0), {first}, 0, nullptr); // the choice by key
    EXPECT_EQ(window_->Devices().GetSelectedDevice(), first);
    // The columns outlive the window and show in the next one.
    EXPECT_EQ(monitoring.parentWidget(), nullptr);
    EXPECT_EQ(monitoring.GetCount(), 2);
    // A maximised main window is maximised again.
    window_->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->isMaximized(); }));
    int shownAgain = 0;
    bool mainStepsBack = false;
    WhenShown<QDialog>([&](QDialog& bridge) {
        shownAgain = monitoring.GetCount();
        mainStepsBack = !window_->isMaximized();
        bridge.reject();
    });
    window_->ShowMeterBridge();
    EXPECT_EQ(shownAgain, 2);
    EXPECT_TRUE(mainStepsBack);
    EXPECT_TRUE(window_->isMaximized());
    window_->Devices().GUI_RemoveDevice(second, 1);
    EXPECT_EQ(monitoring.GetCount(), 1);
}

TEST_F(DeviceWindowTest, ABeamDeviceTileMenuExportsItsArrayToTheChosenFile)
{
    device::DeviceInfo info;
    info.Con.Ethernet({127, 0, 35, 1});
    info.DevName = "NV-J12";
    info.Kennung = 1;
    window_->Devices().AddPhysicalDevice(info, nullptr);
    auto* handler = window_->Devices().FindDeviceHandler(window_->Devices().GetDeviceIds().back());
    auto* tile = dynamic_cast<deviceui::DeviceCtrl*>(handler->GetControl());
    ASSERT_NE(tile, nullptr);
    QMenu menu;
    deviceui::FillDeviceMenu(menu, *tile, true);
    const QList<QAction*> actions = menu.actions();
    const auto found = std::find_if(actions.begin(), actions.end(),
                                    [](QAction* action) { return action->text() == "Export GLC Setting"; });
    ASSERT_NE(found, actions.end());
    EXPECT_TRUE((*(found - 1))->isSeparator());

    QTemporaryDir folder;
    for (const bool accept : {false, true}) {
        const QString path = folder.path() + "/array.xglc";
        WhenShown<QFileDialog>([&](QFileDialog& dialog) {
            // Typed as the user would: the dialog's own selection follows its folder model.
            if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit"))
                name->setText(path);
            if (accept)
                static_cast<QDialog&>(dialog).accept();
            else
                dialog.reject();
        });
        (*found)->trigger();
        QFile written(path);
        EXPECT_EQ(written.open(QIODevice::ReadOnly), accept);
        if (accept) {
            EXPECT_TRUE(written.readAll().contains("QEM")) << "the model's box type";
        }
    }
}

} // namespace
