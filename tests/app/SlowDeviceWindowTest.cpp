// A WUX2448 with its page open in the main window whose link drops and comes back slow: every
// answer late and its load taking seconds. It finishes the one load it is asked for and is online
// again, and its tile's lamp and its page's online lamp say the same all the while. Pictures of
// both go to the build tree. And devices slow from the start, whose loads take longer than the
// keep-alive bound, come online with one load each.

#include "SimWindowFixture.h"
#include "app/DeviceViews.h"
#include "device/ui/DeviceCtrl.h"
#include "guiobj/CBase.h"
#include "guiobj/CFactory.h"
#include "shell/LiveRefresh.h"
#include "widgets/CBar.h"

#include <QDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kNvP24s = 99;
constexpr int kWux2448 = 115;

class SlowDeviceWindowTest : public SimWindowTest {
protected:
    deviceui::DeviceCtrl& Tile(int devid)
    {
        return dynamic_cast<deviceui::DeviceCtrl&>(*window_->Devices().FindDeviceHandler(devid)->GetControl());
    }
    bool Online(int devid)
    {
        const uint32_t both = device::StatusConnected | device::StatusOnline;
        return (window_->Devices().FindDeviceHandler(devid)->GetStatus() & both) == both;
    }
    // The page's online lamp: the bar graph of (60001, 43).
    static CBar* OnlineLamp(guiobj::CFactory& page)
    {
        std::vector<guiobj::CBase*> objects;
        page.CollectObjects(objects);
        for (guiobj::CBase* object : objects)
            if (object->init.id == 60001 && object->init.sid == 43 && object->GetTypeName() == std::string("BARGRAPH"))
                return dynamic_cast<CBar*>(&object->GetWidget());
        return nullptr;
    }
    // The load-all requests the device received since its record was cleared.
    int LoadsAsked(int index = 0)
    {
        int loads = 0;
        for (const auto& frame : simulator_->Device(index).ReceivedFrames())
            for (const sim::ReceivedPacket& packet : frame)
                loads += packet.Kind() == 1 && packet.id == 1 && packet.sid == 100;
        return loads;
    }
};

TEST_F(SlowDeviceWindowTest, ASlowDeviceComesBackOnlineWithOneLoadAndItsTileAndPageSayTheSame)
{
    OpenWithDevices({{"127.0.0.61", kWux2448}});
    NameSimDevice(0, "Slow Column");
    const int devid = AddFound(0, "WUX2448", 7300);
    app::DeviceViews& views = window_->GetDeviceViews();
    views.ShowDeviceTab(devid); // as the user's choice of the device
    guiobj::CFactory* page = views.DevicePage(devid);
    ASSERT_NE(page, nullptr);
    CBar* lamp = OnlineLamp(*page);
    ASSERT_NE(lamp, nullptr);
    const QColor green(0, 255, 0);
    const auto lampLit = [&] { return lamp->GetValue() > 0; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return Online(devid) && Tile(devid).LampColor() == green && lampLit(); }));

    // The device drops its link and answers slowly from then on: every answer 300 ms late, and its
    // load of some two thousand values one value each 2 ms.
    sim::SimDevice& device = simulator_->Device(0);
    device.Faults().answerDelayMs = 300;
    device.Faults().answerPaceMs = 2;
    device.ClearReceived();
    device.Faults().dropAfterFrames = 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Online(devid); }, 5000));
    device.Faults().dropAfterFrames = 0;

    // Tile and page agree at every look but for a moment: the page hears of a change at the next
    // live tick.
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> disagreeingSince;
    Clock::duration longestDisagreement{};
    const bool back = QTest::qWaitFor(
        [&] {
            const bool tileGreen = Tile(devid).LampColor() == green;
            if (tileGreen == lampLit())
                disagreeingSince.reset();
            else if (!disagreeingSince)
                disagreeingSince = Clock::now();
            if (disagreeingSince)
                longestDisagreement = std::max(longestDisagreement, Clock::now() - *disagreeingSince);
            return Online(devid) && tileGreen && lampLit();
        },
        20000);
    ASSERT_TRUE(back) << "not online again; " << LoadsAsked() << " loads asked";
    EXPECT_LE(longestDisagreement, std::chrono::milliseconds(3 * shell::LiveRefresh::kPeriodMs))
        << "the tile and the page disagreed for "
        << std::chrono::duration_cast<std::chrono::milliseconds>(longestDisagreement).count() << " ms";
    EXPECT_EQ(LoadsAsked(), 1);
    EXPECT_EQ(device.Connections(), 2);

    // It stays so.
    QTest::qWait(1000);
    EXPECT_TRUE(Online(devid));
    EXPECT_TRUE(lampLit());
    EXPECT_EQ(LoadsAsked(), 1);
    const QString folder = QStringLiteral(SONVARD_BINARY_DIR "/test-output/app");
    QDir().mkpath(folder);
    QWidget* deviceList = window_->findChild<QTreeWidget*>("DeviceTree");
    ASSERT_NE(deviceList, nullptr);
    EXPECT_TRUE(deviceList->grab().save(folder + "/slow-device-list.png"));
    EXPECT_TRUE(page->grab().save(folder + "/slow-device-page.png"));
}

// Devices that send their values one at a time from the start, so that their loads take longer
// than the keep-alive bound: a WUX2448 a value each 5 ms (some 2,400 values), an NV-P24S a value
// each 20 ms (some 1,100). Each is online once its load is in, with the one load it was asked
// for on the link it was found on, and stays online.
TEST_F(SlowDeviceWindowTest, DevicesWhoseLoadOutlastsTheKeepAliveBoundComeOnlineWithOneLoadAndStay)
{
    struct Row {
        const char* product;
        int type;
        int paceMs;
    };
    const Row rows[] = {{"WUX2448", kWux2448, 5}, {"NV-P24S", kNvP24s, 20}};
    OpenWithDevices({{"127.0.0.62", rows[0].type}, {"127.0.0.63", rows[1].type}});
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::vector<int> devids;
    for (int i = 0; i < 2; ++i) {
        simulator_->Device(i).Faults().answerPaceMs = rows[i].paceMs;
        devids.push_back(AddFound(i, rows[i].product, 7310 + i, false));
    }
    std::vector<std::optional<Clock::duration>> onlineAfter(2);
    const bool allOnline = QTest::qWaitFor(
        [&] {
            for (int i = 0; i < 2; ++i)
                if (!onlineAfter[i] && Online(devids[i]))
                    onlineAfter[i] = Clock::now() - start;
            return onlineAfter[0] && onlineAfter[1];
        },
        60000);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(onlineAfter[i]) << rows[i].product << " at " << rows[i].paceMs << " ms a value: never online, "
                                    << LoadsAsked(i) << " loads asked";
        std::printf("%s at %d ms a value: online after %.1f s\n", rows[i].product, rows[i].paceMs,
                    std::chrono::duration<double>(*onlineAfter[i]).count());
    }
    ASSERT_TRUE(allOnline);
    QTest::qWait(2000);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(Online(devids[i])) << rows[i].product;
        EXPECT_EQ(LoadsAsked(i), 1) << rows[i].product;
        EXPECT_EQ(simulator_->Device(i).Connections(), 1) << rows[i].product;
    }
}

} // namespace
