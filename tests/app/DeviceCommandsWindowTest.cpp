// The main window's commands on its devices: the DeviceList pane menu with real devices, the
// daisy-chain test of three found devices linked on the simulator's bus shown in the device
// tree (its progress moving round meanwhile), the chain turned round, and disconnect all. A
// screenshot of the chain goes to the build tree.

#include "ProductTypes.h"
#include "SimWindowFixture.h"
#include "app/DeviceTreeChains.h"
#include "app/DeviceViews.h"
#include "widgets/ColumnList.h"
#include "device/NewBar_Group.h"
#include "shell/DaisyChainTest.h"
#include "shell/LiveRefresh.h"
#include "support/LogCapture.h"
#include "support/LoopbackBlock.h"
#include "support/WaitUntil.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

namespace {


class DeviceCommandsWindowTest : public SimWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        OpenWithDevices({{"127.0.33.1", kNvP12}, {"127.0.33.2", kNvP12}, {"127.0.33.3", kNvP12}});
        window_->resize(1200, 800);
    }

    int AddFound(int index) { return SimWindowTest::AddFound(index, "NV-P12"); }

    std::vector<int> Children(int devid)
    {
        auto* tree = window_->findChild<QTreeWidget*>("DeviceTree");
        std::vector<int> keys;
        for (int row = 0; row < tree->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = tree->topLevelItem(row);
            if (item->data(0, Qt::UserRole + 1).toInt() != devid)
                continue;
            for (int c = 0; c < item->childCount(); ++c)
                keys.push_back(item->child(c)->data(0, Qt::UserRole + 1).toInt());
        }
        return keys;
    }
};

TEST_F(DeviceCommandsWindowTest, DaisyChainOfFoundDevicesShowsInTheTreeAndTurnsRound)
{
    // Found in the order second, first, third: the cable order is first, second, third.
    const int second = AddFound(1);
    const int first = AddFound(0);
    const int third = AddFound(2);

    QMenu pane;
    window_->DeviceListMenu(pane);
    QStringList entries;
    for (QAction* action : pane.actions())
        entries << (action->isSeparator() ? "-" : action->objectName());
    EXPECT_EQ(entries, (QStringList{"Scan Network", "Remove All", "-", "Disconnect All", "Reconnect All", "-",
                                    "Scan Hierarchy"}));

    // While the devices pass the token on, the unstepped progress keeps moving round.
    bool progressWentRound = false;
    window_->StartDaisyChainThread([&](int ms) {
        if (ms < 4000)
            return;
        auto* progress = window_->findChild<QProgressDialog*>("MainProgress");
        progressWentRound = progress && QTest::qWaitFor([&] { return progress->value() == 2; }, 3000)
                            && QTest::qWaitFor([&] { return progress->value() == 0; }, 3000);
        (void)QTest::qWaitFor([&] {
            for (int devid : {first, second, third}) {
                std::vector<int> words;
                window_->Devices().FindDeviceHandler(devid)->GetObjValueI32Array(7, 23, words);
                if (words.size() < 3 || words[1] == 0)
                    return false;
            }
            return true;
        }, 5000);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return Children(first).size() == 2; }, 5000));
    EXPECT_TRUE(progressWentRound);
    EXPECT_EQ(Children(first), (std::vector<int>{second, third}));
    EXPECT_EQ(window_->Devices().FindDeviceHandler(first)->GetDaisyChain(), (std::vector<int>{second, third}));
    EXPECT_TRUE(window_->IsDeviceNodeChecked(first));
    EXPECT_FALSE(window_->IsDeviceNodeChecked(second));
    std::filesystem::create_directories(SONVARD_BINARY_DIR "/test-output/app");
    window_->grab().save(SONVARD_BINARY_DIR "/test-output/app/daisy-chain.png");

    window_->InvertChainDirection(first);
    EXPECT_EQ(Children(third), (std::vector<int>{second, first}));

    window_->ReconnectAllThread(false);
    for (int devid : {first, second, third})
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return !window_->Devices().FindDeviceHandler(devid)->IsConnected();
        }, 5000));
}

TEST_F(DeviceCommandsWindowTest, AChainedFollowerHasATreeRowAndOutlivesItsHeadsNode)
{
    const int head = AddFound(0);
    const int follower = AddFound(1);
    auto* tree = window_->findChild<QTreeWidget*>("DeviceTree");
    app::DeviceTreeChains chains(*tree);
    chains.ApplyChains({{head, follower}});
    ASSERT_EQ(Children(head), std::vector<int>{follower});

    app::DeviceViews& views = window_->GetDeviceViews();
    const int row = views.FindTreeRow(follower);
    ASSERT_TRUE(views.IsValidTreeRow(row));
    views.SetTreeRowHighlight(row, true);
    EXPECT_EQ(chains.FindDeviceNode(follower)->background(0).color(), QColor(Qt::yellow));
    EXPECT_EQ(chains.FindDeviceNode(head)->background(0).style(), Qt::NoBrush);

    // The head goes: its follower's node moves up with its tile, which the follower still owns.
    QPointer<QWidget> tile = dynamic_cast<QWidget*>(window_->Devices().FindDeviceHandler(follower)->GetControl());
    ASSERT_NE(tile, nullptr);
    window_->Devices().GUI_RemoveDevice(head, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->Devices().FindDeviceHandler(head) == nullptr; }, 5000));
    QTreeWidgetItem* node = chains.FindDeviceNode(follower);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent(), nullptr);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tree->itemWidget(node, 0)->isAncestorOf(tile));

    window_->Devices().GUI_RemoveDevice(follower, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->Devices().GetCount() == 0; }, 5000));
    EXPECT_EQ(chains.FindDeviceNode(follower), nullptr);
    EXPECT_EQ(views.FindTreeRow(follower), -1);
}

// On the meter bridge a device that is not connected is drawn faded with "Offline" across its
// page, and shows its readings again once it is back; a pointer resting on its cell shows the page,
// never the list's key of the device over it.
class MeterBridgeWindowTest : public SimWindowTest {
protected:
    // Devices on the device port, so that a reconnect finds them.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        OpenWithDevices({{testsupport::LoopbackAddress(54, 1), kNvP12}, {testsupport::LoopbackAddress(54, 2), kNvP12}},
                        2000);
        window_->resize(1200, 800);
    }
};

TEST_F(MeterBridgeWindowTest, TheMeterBridgeShowsADeviceThatIsNotConnectedAsOffline)
{
    const int live = AddFound(0, "NV-P12");
    const int lost = AddFound(1, "NV-P12");
    app::DeviceViews& views = window_->GetDeviceViews();
    CtrlColumnList::ColumnList& monitoring = views.MonitoringList();
    device::CDeviceHandler* handler = window_->Devices().FindDeviceHandler(lost);
    QAction* meter = window_->findChild<QAction*>("TB_METER");
    ASSERT_NE(meter, nullptr);
    bool checked = false;
    QTimer answer;
    answer.setSingleShot(true);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* bridge = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!bridge) {
            answer.start(20);
            return;
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bridge));
        EXPECT_TRUE(QTest::qWaitFor([&] { return views.ShowsReadings(live) && views.ShowsReadings(lost); }, 5000));
        handler->ChangeDeviceState(device::CDS_DISCONNECT, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return views.IsOffline(lost); }, 5000));
        QWidget* page = views.MonitorPage(lost);
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(views.ShowsReadings(lost));
        EXPECT_NE(page->graphicsEffect(), nullptr) << "faded";
        EXPECT_EQ(views.MonitorCaption(lost), "Offline");
        EXPECT_TRUE(views.ShowsReadings(live));
        EXPECT_EQ(views.MonitorCaption(live), "");

        const QPoint over = monitoring.ItemRect(monitoring.Find(lost)).center();
        QTest::mouseMove(&monitoring, over);
        EXPECT_TRUE(QTest::qWaitFor([&] { return monitoring.underMouse(); }, 5000));
        QTest::mouseMove(&monitoring, over + QPoint(2, 2));
        QCoreApplication::processEvents(); // the list has seen the pointer rest on the cell
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            const auto* label = qobject_cast<QLabel*>(widget);
            EXPECT_FALSE(label && label->isVisible() && label->text() == QString::number(lost))
                << "the device's key over its cell";
        }
        std::filesystem::create_directories(SONVARD_BINARY_DIR "/test-output/app");
        bridge->grab().save(SONVARD_BINARY_DIR "/test-output/app/meter-bridge-offline.png");

        // Reconnected once its link is down.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const int state = handler->GetConState();
            return state == comm::ComIdle || state == comm::ComLost;
        }, 5000));
        handler->ChangeDeviceState(device::CDS_RECONNECT, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return views.ShowsReadings(lost); }, 10000))
            << "offline " << views.IsOffline(lost) << ", note " << static_cast<int>(views.NoteOf(lost));
        EXPECT_EQ(page->graphicsEffect(), nullptr);
        checked = true;
        bridge->reject();
    });
    answer.start(20);
    meter->trigger(); // returns once the window has closed
    EXPECT_TRUE(checked);
}

TEST_F(DeviceCommandsWindowTest, StoreDeviceParamReportsOnlyWhenEveryDeviceStoredAndNamesTheOthers)
{
    const int stores = AddFound(0);
    const int refuses = AddFound(1);
    const int silent = AddFound(2);
    device::NewBar_Group planned;
    planned.Type = kNvP12;
    planned.DevName = "NV-P12";
    window_->Devices().AddDeviceByMenu(planned);
    ASSERT_NE(planned.devid, -1);
    QStatusBar* status = window_->statusBar();

    QAction* storeAction = window_->findChild<QAction*>("TB_STOREDEVICE");
    ASSERT_NE(storeAction, nullptr);
    ASSERT_TRUE(storeAction->isEnabled());
    storeAction->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->currentMessage() == "Parameter stored on devices"; }, 5000))
        << status->currentMessage().toStdString();

    const auto name = [](int devid) { return QString("(%1)").arg(devid); };
    simulator_->Device(1).Faults().errorAnswers = true;
    simulator_->Device(2).Faults().silent = true;
    status->clearMessage();
    window_->StoreAllDevices();
    // The silent device is waited for: no report before it timed out.
    QTest::qWait(1000);
    EXPECT_TRUE(status->currentMessage().isEmpty()) << status->currentMessage().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status->currentMessage().isEmpty(); }, 8000));
    const QString report = status->currentMessage();
    EXPECT_TRUE(report.startsWith("Parameter not stored on devices: ")) << report.toStdString();
    EXPECT_TRUE(report.contains(name(refuses)) && report.contains(name(silent))) << report.toStdString();
    EXPECT_FALSE(report.contains(name(stores))) << report.toStdString();
    EXPECT_FALSE(report.contains(name(planned.devid))) << report.toStdString();
    simulator_->Device(2).Faults().silent = false;
}

// Closing the program stores the parameters of every device and waits for their answers, but
// no longer than its bound; the outcome is logged at any log level.
TEST_F(DeviceCommandsWindowTest, ClosingStoresEveryDeviceWithinItsBound)
{
    testsupport::LogCapture log(base::LogNone);
    const int stores = AddFound(0);
    AddFound(1);
    EXPECT_TRUE(window_->StoreDevicesOnClose());
    EXPECT_TRUE(log.Contains("~Sonvard3: Parameter stored on devices (2)"));

    // A silent device: the bound ends the wait, not the devices' report, which the silent one keeps
    // back. The wait is counted in passes of the live cycle that ran meanwhile, each at least its
    // period after the last: a starved machine makes them fewer, never more.
    simulator_->Device(1).Faults().silent = true;
    ASSERT_TRUE(window_->GetLiveRefresh().IsOn());
    constexpr int kBoundMs = 300;
    const int passes = window_->GetLiveRefresh().Passes();
    EXPECT_FALSE(window_->StoreDevicesOnClose(std::chrono::milliseconds(kBoundMs)));
    EXPECT_LE(window_->GetLiveRefresh().Passes() - passes, kBoundMs / shell::LiveRefresh::kPeriodMs + 1);
    EXPECT_TRUE(log.Contains("~Sonvard3: ERROR the devices did not store their parameters within 300 ms"));
    EXPECT_FALSE(log.Contains("~Sonvard3: ERROR parameters not stored on"));
    simulator_->Device(1).Faults().silent = false;
    ASSERT_GE(stores, 0);
}

// Closing the window while a command of the job queue runs: the closing ends the job first,
// cutting its waits short (the daisy-chain test's token pause; remove-all's call to the GUI
// thread, which the closing GUI thread serves no more), before anything the job holds goes. The
// daisy-chain test waits as the window's own does, in pauses of the window's queue: a pause that
// ran its whole time was not cut short.
TEST_F(DeviceCommandsWindowTest, ClosingEndsTheRunningJobFirstAndCutsItsWaitsShort)
{
    auto wholePauses = std::make_shared<std::atomic<int>>(0);
    const std::pair<const char*, std::function<void(app::Sonvard3&)>> jobs[] = {
        {"daisy-chain test in its token pause",
         [wholePauses](app::Sonvard3& window) {
             window.StartDaisyChainThread([&window, wholePauses](int ms) { *wholePauses += window.Jobs().Pause(ms); });
         }},
        {"remove all waiting for the GUI thread", [](app::Sonvard3& window) { window.RemoveAllThread(); }},
    };
    for (const auto& [name, job] : jobs) {
        SCOPED_TRACE(name);
        if (!window_)
            window_ = open();
        AddFound(0);
        AddFound(1);
        auto started = std::make_shared<std::atomic<bool>>(false);
        auto ended = std::make_shared<std::atomic<bool>>(false);
        app::Sonvard3* window = window_.get();
        window_->Jobs().Do([window, &job, started, ended] {
            *started = true;
            job(*window);
            *ended = true;
        });
        // The GUI thread serves nothing from here on, as when it closes the program.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return started->load(); }, 5000));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        window_->EarlyClose();
        EXPECT_TRUE(ended->load());
        EXPECT_EQ(wholePauses->load(), 0);
        window_.reset();
    }
}

} // namespace
