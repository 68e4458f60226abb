// Devices that push one of their live blocks unasked, added by the scan dialog's "Add All" in the
// running window: the pushes are no errors, and every device that answered its load ends online
// and stays so. And a slow one among them, its page shown, says that it waits for the device's
// readings once the ones it does not push are older than the bound; a picture of its page goes to
// the build tree. And a page turned to right after the window was held up longer than the bound,
// while its device pushed every reading, shows no note: its readings came all along.

#include "SimWindowFixture.h"
#include "WindowClicks.h"
#include "IOCP/IOCPConstants.h"
#include "app/DeviceViews.h"
#include "netscan/NetscanConstants.h"
#include "sim/ProbeIdentity.h"
#include "support/LoopbackBlock.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Pusher {
    const char* product;
    int type;
    std::uint16_t sid; // the live block (48, sid) pushed
    int periodMs;
};

const Pusher kPushers[] = {
    {"NV-K8S", 124, 102, 500}, {"NV-J12", 106, 102, 500},  {"NV-P12", 110, 102, 500},  {"WUX2448", 115, 102, 500},
    {"NV-Z6", 101, 100, 50},   {"NV-K3-4L", 108, 100, 50}, {"NV-P24S", 104, 100, 50}, {"NV-K3-4S", 107, 100, 50},
};
constexpr std::size_t kSlowPusher = 2; // the NV-P12

class PushingDevicesWindowTest : public SimWindowTest {
protected:
    // The user scans the range of the addresses and presses "Add All" once the scan found them.
    bool ScanAndAddAll(const std::string& from, const std::string& to)
    {
        bool added = false;
        QTimer::singleShot(100, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            TypeInto(*dialog->findChild<QLineEdit*>("IP"), from);
            TypeInto(*dialog->findChild<QLineEdit*>("IPTO"), to);
            ClickOnMiddle(*dialog->findChild<QPushButton*>("scan"));
            auto* addAll = dialog->findChild<QPushButton*>("addAllBt");
            if (QTest::qWaitFor([&] { return addAll->isEnabled(); }, 20000)) {
                ClickOnMiddle(*addAll);
                added = true;
            }
            if (QTest::qWaitFor([&] { return !dialog->isVisible(); }, 2000))
                return;
            ClickOnMiddle(*dialog->findChild<QPushButton*>("close"));
        });
        window_->ScanNetworkCB();
        return added;
    }

    device::LifeState StateOf(int devid) const { return Handler(devid).GetLife().state; }
    device::CDeviceHandler& Handler(int devid) const { return *window_->Devices().FindDeviceHandler(devid); }
};

// Four devices pushing their status word (48, 102) each 500 ms and four pushing their levels
// (48, 100) each 50 ms, found by a scan and added with "Add All": all eight answered their loads,
// and each ends online and stays so for 20 s, none refused for errors it never sent.
TEST_F(PushingDevicesWindowTest, EightPushingDevicesAddedByAScanAllEndOnlineAndStaySo)
{
    std::vector<std::pair<std::string, int>> addresses;
    for (std::size_t k = 0; k < std::size(kPushers); ++k)
        addresses.emplace_back(testsupport::LoopbackAddress(49, int(k) + 1), kPushers[k].type);
    OpenWithDevices(addresses, netscan::kDevicePort);
    for (std::size_t k = 0; k < std::size(kPushers); ++k) {
        sim::SimDevice& device = simulator_->Device(int(k));
        sim::ProbeIdentity identity; // what the scan asks of a device
        identity.serial = 8100 + int(k);
        identity.typeName = kPushers[k].product;
        identity.userName = std::string(kPushers[k].product) + " Pushing";
        identity.mac[5] = uint8_t(k + 1);
        sim::PutProbeIdentity(device.Store(), identity);
        sim::DeviceFaults& faults = device.Faults();
        faults.pushId = 48;
        faults.pushSid = kPushers[k].sid;
        faults.pushPeriodMs = kPushers[k].periodMs;
    }

    ASSERT_TRUE(ScanAndAddAll(addresses.front().first, addresses.back().first));
    shell::DeviceSystem& system = window_->Devices();
    ASSERT_TRUE(QTest::qWaitFor([&] { return system.GetDeviceIds().size() == std::size(kPushers); }, 10000));
    std::map<std::string, int> devidOf; // by address
    for (const int devid : system.GetDeviceIds())
        devidOf[Handler(devid).GetConnection().IpToString()] = devid;
    std::vector<int> devids;
    for (const auto& [address, type] : addresses) {
        ASSERT_EQ(devidOf.count(address), 1u) << address;
        devids.push_back(devidOf[address]);
    }

    // Each online, then watched for 20 s: none leaves it.
    const auto allOnline = [&] {
        return std::all_of(devids.begin(), devids.end(),
                           [&](int devid) { return StateOf(devid) == device::LifeState::Online; });
    };
    ASSERT_TRUE(QTest::qWaitFor(allOnline, 30000)) << [&] {
        std::string states;
        for (std::size_t k = 0; k < devids.size(); ++k)
            states += std::string(kPushers[k].product) + " " + std::to_string(int(StateOf(devids[k]))) + "; ";
        return states;
    }();
    std::vector<std::optional<device::LifeState>> left(devids.size());
    const auto start = Clock::now();
    const bool watched = QTest::qWaitFor(
        [&] {
            for (std::size_t k = 0; k < devids.size(); ++k)
                if (!left[k] && StateOf(devids[k]) != device::LifeState::Online)
                    left[k] = StateOf(devids[k]);
            return Clock::now() - start > std::chrono::seconds(20);
        },
        30000);
    ASSERT_TRUE(watched);
    for (std::size_t k = 0; k < devids.size(); ++k) {
        SCOPED_TRACE(kPushers[k].product);
        EXPECT_FALSE(left[k]) << "left online for state " << int(left[k].value_or(device::LifeState::Online));
        EXPECT_EQ(simulator_->Device(int(k)).Connections(), 1);
        EXPECT_GT(simulator_->Device(int(k)).UnaskedValues(), 20) << "it pushed all along";
    }

    // The NV-P12 slows to an answer each 2.5 s, its page shown: its status word keeps coming pushed,
    // and the rest of its page's reads, each read again once answered, take it longer than the
    // bound a round, so its other readings grow older than the bound, and the page says so.
    const int slow = devids[kSlowPusher];
    app::DeviceViews& views = window_->GetDeviceViews();
    views.ShowDeviceTab(slow); // as the user's choice of the device
    // A starved machine may have let the hidden page's readings grow old: the shown page reads them
    // anew, and they are fresh (under a keep-alive interval old) before the device slows.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const device::ReadingsAge readings = Handler(slow).CheckReadings();
            return views.NoteOf(slow) == device::PageNote::None && readings.ageMs
                   && *readings.ageMs < iocp::kKeepAliveIntervalMs;
        },
        30000))
        << "the shown page's readings never came in fresh";
    simulator_->Device(int(kSlowPusher)).Faults().answerPaceMs = 2500;
    // The readings' age is measured from when the last of them came, as old as the program told
    // right after the slow-down: a starved machine can make the measure only longer than the age
    // the program counts.
    const auto slowed = Clock::now();
    const device::ReadingsAge atSlowDown = Handler(slow).CheckReadings();
    ASSERT_TRUE(atSlowDown.ageMs);
    const auto cameBefore = std::chrono::milliseconds(*atSlowDown.ageMs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return views.NoteOf(slow) == device::PageNote::WaitingForReadings; }, 30000))
        << "no note while the readings grew old";
    const auto bound = std::chrono::milliseconds(iocp::kKeepAliveIntervalMs * iocp::kMaxUnansweredKeepAlives);
    EXPECT_GT(Clock::now() - slowed + cameBefore, bound - std::chrono::seconds(1))
        << "noted before the readings could be old";
    EXPECT_EQ(StateOf(slow), device::LifeState::Online) << "the device itself is online";
    const QString folder = QStringLiteral(SONVARD_BINARY_DIR "/test-output/app");
    QDir().mkpath(folder);
    EXPECT_TRUE(window_->grab().save(folder + "/pushing-slow-device-page.png"));
}

// An NV-P12 pushing every live block, its levels (48, 100) to its readings (48, 104), one each
// 40 ms, while another device's page is shown. The window is held up longer than the link's bound
// (a long operation on the GUI thread), then the user turns to the NV-P12's page: the pushes came
// all along, so the page shows its readings without "Waiting for the device's readings...".
TEST_F(PushingDevicesWindowTest, APageTurnedToAfterTheWindowWasHeldUpShowsItsPushedReadingsWithoutANote)
{
    OpenWithDevices({{"127.0.0.67", 110}, {"127.0.0.68", 115}});
    sim::DeviceFaults& faults = simulator_->Device(0).Faults();
    faults.pushId = 48;
    faults.pushSid = 100;
    faults.pushObjects = 5;
    faults.pushPeriodMs = 40;
    const int pusher = AddFound(0, "NV-P12", 7340);
    const int other = AddFound(1, "WUX2448", 7341);
    QTabBar* bar = window_->DeviceTabs()->tabBar();
    const auto clickTab = [bar](int devid) {
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabData(i).toInt() == devid)
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    };
    app::DeviceViews& views = window_->GetDeviceViews();
    clickTab(other);
    ASSERT_EQ(views.CurrentDeviceTab(), other);
    const auto fresh = [&] {
        const device::ReadingsAge readings = Handler(pusher).CheckReadings();
        return StateOf(pusher) == device::LifeState::Online && readings.ageMs && *readings.ageMs < 1000;
    };
    ASSERT_TRUE(QTest::qWaitFor(fresh, 20000)) << "the pushed readings never came in";

    const int bound = iocp::kKeepAliveIntervalMs * iocp::kMaxUnansweredKeepAlives;
    QThread::msleep(unsigned(bound + 700));
    clickTab(pusher);
    ASSERT_EQ(views.CurrentDeviceTab(), pusher);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !LoadingNote()->isVisible(); }, 2 * bound))
        << "the note stayed on a page whose readings are fresh";
    EXPECT_TRUE(fresh());
}

} // namespace
