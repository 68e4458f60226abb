// "Import System" in the running window with devices on the network (simulated): the file holds
// the system the devices stood in, so it comes back as planned twins of them. The live page the
// user had in front stays in front and live, and quitting afterwards reports no speaker changes,
// as nobody touched a speaker setting. The device list holds the devices on the network, each
// once: a planned twin gets a tab and a monitoring column but no tile, and is told from its real
// device at a glance by its grey tab caption after the real one's and its faded column. On a fresh
// start the imported devices leave the list empty until the real ones are found.

#include "DialogScript.h"
#include "ModalAnswers.h"
#include "SimWindowFixture.h"
#include "SpeakerNoticeWatch.h"
#include "app/DeviceTreeChains.h"
#include "app/DeviceViews.h"
#include "app/UpdaterC.h"
#include "app/UpdaterTools.h"
#include "guiobj/CFactory.h"
#include "guiobj/MeterKinds.h"
#include "models/ModelHandler.h"
#include "shell/LiveRefresh.h"
#include "widgets/ColumnList.h"

#include <QDialog>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

class ImportSystemWindowTest : public SimWindowTest {
protected:
    void SetUp() override
    {
        SimWindowTest::SetUp();
        prompter_ = app::Prompter(false); // the window's own questions, answered below
        OpenWithDevices({{"127.0.40.1", 120}, {"127.0.40.2", 107}});
        NameSimDevice(0, "stage left");
        NameSimDevice(1, "stage right");
        front_ = AddFound(0, "NV-P44", 4400);
        second_ = AddFound(1, "NV-K3-4S", 4401);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return window_->Devices().FindDeviceHandler(second_)->GetUserName() == "stage right";
        }, 5000));
        // Both stand in the rack, so that the system file holds them.
        window_->Devices().ForEachHandler([this](device::CDeviceHandler& handler) {
            window_->Designer().PlaceDeviceCtrl(handler.GetDeviceInfo(), {});
        });
        ModalAnswers save;
        save.File(file_);
        window_->ExportImportSystem(true);
        ASSERT_TRUE(save.AllAnswered());
        window_->Devices().GUI_SelectDevice(front_, false);
    }

    // The level meter of the first output on the page of devid moves with its device.
    bool PageIsLive(int devid)
    {
        guiobj::CFactory* page = window_->GetDeviceViews().DevicePage(devid);
        std::vector<guiobj::CMeterObj<spec_dataobj::gain, int>*> meters;
        page->CollectObjects(meters);
        for (auto* meter : meters) {
            if (meter->init.id != 61004 || meter->init.sid != 100)
                continue;
            const double first = meter->CMeter::GetValue();
            return QTest::qWaitFor([&] { return meter->CMeter::GetValue() != first; }, 20 * shell::LiveRefresh::kPeriodMs);
        }
        return false;
    }

    void Import(int devices = 4)
    {
        ModalAnswers load;
        load.Box(QMessageBox::No).File(file_); // the devices leave the system, their groups stay
        window_->ExportImportSystem(false);
        ASSERT_TRUE(load.AllAnswered());
        ASSERT_EQ(load.Unexpected(), 0);
        ASSERT_EQ(window_->Devices().GetCount(), devices) << "the devices and their planned twins";
    }

    // The device keys of the device list's nodes, in the list's order.
    std::vector<int> Listed()
    {
        std::vector<int> keys;
        auto& tree = *window_->findChild<QTreeWidget*>("DeviceTree");
        for (const QTreeWidgetItem* node : app::DeviceTreeChains(tree).Nodes())
            if (const QVariant key = node->data(0, app::kDeviceKeyRole); key.isValid())
                keys.push_back(key.toInt());
        return keys;
    }

    QTabBar& DeviceTabs() { return *window_->findChild<QTabWidget*>("DeviceView")->tabBar(); }

    int TabIndex(int devid)
    {
        for (int index = 0; index < DeviceTabs().count(); ++index)
            if (DeviceTabs().tabData(index).toInt() == devid)
                return index;
        return -1;
    }

    // The opacity a monitor page is drawn with.
    qreal MonitorOpacity(int devid)
    {
        guiobj::CFactory* page = window_->GetDeviceViews().MonitorPage(devid);
        EXPECT_NE(page, nullptr) << devid;
        const auto* effect = page ? qobject_cast<QGraphicsOpacityEffect*>(page->graphicsEffect()) : nullptr;
        return effect && effect->isEnabled() ? effect->opacity() : 1.0;
    }

    // Opens the meter bridge as the user does (its devices are then watched: their readings are
    // asked for at every refresh), runs look on its columns and closes it.
    void InMeterBridge(const std::function<void(CtrlColumnList::ColumnList&)>& look)
    {
        WhileModal<QDialog>(
            [&](QDialog& bridge) {
                look(window_->GetDeviceViews().MonitoringList());
                bridge.reject();
            },
            [this] { window_->ShowMeterBridge(); });
    }

    // Whether the monitor page of a device shows its readings unfaded. A planned device's never
    // does. A real one's shows faded while the readings it holds are older than its link's answer
    // bound, as they may be on a busy machine when the bridge opens: a device that keeps its link
    // answers within that bound, and the refresh asks the bridge's devices every period.
    bool ShowsReadings(int devid)
    {
        auto* handler = dynamic_cast<models::ModelHandler*>(window_->Devices().FindDeviceHandler(devid));
        if (!handler || !handler->IsPhysical())
            return MonitorOpacity(devid) == 1.0;
        const int bound = handler->Connection().AnswerLimitMs() + 20 * shell::LiveRefresh::kPeriodMs;
        return QTest::qWaitFor([&] { return MonitorOpacity(devid) == 1.0; }, bound);
    }

    static inline const QColor kGrey{128, 128, 128};

    const std::string file_ = userDir_.path().toStdString() + "/stage.dsy";
    int front_ = 0;
    int second_ = 0;
};

TEST_F(ImportSystemWindowTest, TheLivePageInFrontStaysInFrontAndLive)
{
    ASSERT_TRUE(PageIsLive(front_));
    Import();
    const int shown = window_->GetDeviceViews().CurrentDeviceTab();
    EXPECT_EQ(shown, front_);
    EXPECT_EQ(window_->Devices().GetSelectedDevice(), front_);
    EXPECT_TRUE(PageIsLive(shown));
}

TEST_F(ImportSystemWindowTest, QuittingAfterAnImportReportsNoSpeakerChange)
{
    Import();
    for (int devid : window_->Devices().GetDeviceIds())
        EXPECT_FALSE(window_->Devices().HasSpeakerChanges(devid)) << devid;
    // The store question answered No; no speaker notice follows.
    const SpeakerNoticeWatch notices(*window_);
    ModalAnswers quit;
    quit.Box(QMessageBox::No);
    window_->close();
    EXPECT_TRUE(quit.AllAnswered());
    EXPECT_EQ(notices.Shown(), SpeakerNoticeWatch::Notices{});
}

TEST_F(ImportSystemWindowTest, EachDeviceIsListedOnceAndItsPlannedTwinLooksPlannedBesideIt)
{
    const std::vector<int> real = window_->Devices().GetDeviceIds();
    Import();
    shell::DeviceSystem& devices = window_->Devices();
    app::DeviceViews& views = window_->GetDeviceViews();
    EXPECT_EQ(Listed(), real) << "the real devices, each once";
    for (int devid : devices.GetDeviceIds()) {
        const device::CDeviceHandler& handler = *devices.FindDeviceHandler(devid);
        SCOPED_TRACE(handler.GetUserName() + (handler.IsPhysical() ? " (real)" : " (planned)"));
        const bool planned = !handler.IsPhysical();
        EXPECT_EQ(handler.GetControl() == nullptr, planned) << "a planned device has no tile";
        EXPECT_EQ(DeviceTabs().tabTextColor(TabIndex(devid)) == kGrey, planned) << "its tab caption is grey";
        if (planned) {
            const auto twin = std::find_if(real.begin(), real.end(), [&](int id) {
                return devices.FindDeviceHandler(id)->GetUserName() == handler.GetUserName();
            });
            ASSERT_NE(twin, real.end());
            EXPECT_EQ(TabIndex(devid), TabIndex(*twin) + 1) << "the twin's tab follows the real device's";
        }
    }
    InMeterBridge([&](CtrlColumnList::ColumnList& bridge) {
        for (int devid : devices.GetDeviceIds()) {
            const bool planned = !devices.FindDeviceHandler(devid)->IsPhysical();
            EXPECT_EQ(ShowsReadings(devid), !planned) << devid << (planned ? ": a planned column shows faded" : "");
            // The real devices' columns come first, the planned twins' after them.
            for (int other : real) {
                if (planned) {
                    EXPECT_GT(bridge.Find(devid), bridge.Find(other));
                }
            }
        }
        QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
        bridge.grab().save(SONVARD_BINARY_DIR "/test-output/app/import-monitoring.png");
    });
    window_->grab().save(SONVARD_BINARY_DIR "/test-output/app/import-device-list.png");

    // Taken out of the system again, the twins leave tabs and monitoring columns; the list stays.
    window_->ClearSystem();
    ASSERT_EQ(devices.GetDeviceIds(), real);
    EXPECT_EQ(DeviceTabs().count(), 3) << "the placeholder and the two real devices";
    EXPECT_EQ(views.MonitoringList().GetCount(), 2);
    EXPECT_EQ(Listed(), real);
    InMeterBridge([&](CtrlColumnList::ColumnList&) {
        for (int devid : real)
            EXPECT_TRUE(ShowsReadings(devid)) << devid;
    });
}

TEST_F(ImportSystemWindowTest, OnAFreshStartTheImportedDevicesGetTabsButNoTiles)
{
    window_->Devices().GUI_DeviceClose(2000);
    window_->EarlyClose();
    window_ = open();
    Import(2);
    EXPECT_EQ(Listed(), std::vector<int>{});
    for (int devid : window_->Devices().GetDeviceIds()) {
        EXPECT_EQ(window_->Devices().FindDeviceHandler(devid)->GetControl(), nullptr) << devid;
        EXPECT_EQ(DeviceTabs().tabTextColor(TabIndex(devid)), kGrey) << devid;
    }
}

// A system loaded on a fresh start, then its devices found on the network: the meter bridge shows
// the real devices' readings first, the planned twins' faded columns after them, whether the
// bridge was built before a device was found or after.
TEST_F(ImportSystemWindowTest, RealDevicesFoundAfterAnImportComeFirstOnTheMeterBridge)
{
    window_->Devices().GUI_DeviceClose(2000);
    window_->EarlyClose();
    window_ = open();
    Import(2);
    app::DeviceViews& views = window_->GetDeviceViews();
    const int left = AddFound(0, "NV-P44", 4400);
    views.MonitoringList().show();
    const int right = AddFound(1, "NV-K3-4S", 4401);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return window_->Devices().FindDeviceHandler(left)->GetUserName() == "stage left" &&
               window_->Devices().FindDeviceHandler(right)->GetUserName() == "stage right";
    }, 5000));
    const std::vector<int> listed = Listed();
    EXPECT_EQ(std::multiset<int>(listed.begin(), listed.end()), (std::multiset<int>{left, right}))
        << "only the devices found are listed, each once";
    const CtrlColumnList::ColumnList& bridge = views.MonitoringList();
    EXPECT_EQ(bridge.Find(left), 0);
    EXPECT_EQ(bridge.Find(right), 1);
    EXPECT_EQ(bridge.GetCount(), 4);
    for (int devid : window_->Devices().GetDeviceIds())
        if (devid != left && devid != right) {
            EXPECT_GE(bridge.Find(devid), 2) << "a planned column follows the real ones";
            EXPECT_EQ(DeviceTabs().tabTextColor(TabIndex(devid)), kGrey);
        }
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
    views.MonitoringList().grab().save(SONVARD_BINARY_DIR "/test-output/app/import-then-scan-monitoring.png");
    views.MonitoringList().hide();
}

// The planned twins, which carry the real devices' names and addresses, get no row: the updater
// lists each real device once, at its place in the device list.
TEST_F(ImportSystemWindowTest, TheUpdaterListsEveryRealDeviceAndNoTwin)
{
    Import();
    window_->Updater().ShowUpdateDlg();
    const QTableWidget& grid = *window_->Updater().Window().Grid();
    ASSERT_EQ(grid.rowCount(), 2);
    const std::vector<int> order = window_->Devices().GetDeviceIds();
    const int expected[] = {front_, second_};
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        const int devid = grid.item(r, app::UpdaterC::ColDevId)->text().toInt();
        EXPECT_EQ(devid, expected[r]);
        const auto at = std::find(order.begin(), order.end(), devid);
        EXPECT_EQ(grid.item(r, app::UpdaterC::ColIndex)->text().toInt(), int(at - order.begin()));
    }
}

} // namespace
