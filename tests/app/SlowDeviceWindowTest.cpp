// A WUX2448 with its page open in the main window whose link drops and comes back slow: every
// answer late and its load taking seconds. It finishes the one load it is asked for and is online
// again, and its tile's lamp and its page's online lamp say the same all the while. Pictures of
// both go to the build tree. And devices slow from the start, whose loads take longer than the
// keep-alive bound, come online with one load each. And at every load of a slow device (the first
// connect, a reconnect, a Reload) its tile's lamp is yellow and its page says that it loads until
// the values are in. And a page nobody looked at, turned to when its readings are oldest, shows
// no note: they are read again before they are as old as the link's bound. And
// a merge whose output preset the device confirms too late ends with the device not online, its
// page naming the device and the preset. And a library imported into a slow device ends on the
// link it had, and a loading device gets no keep-alive queued behind its load.

#include "ProductTypes.h"
#include "SimWindowFixture.h"
#include "app/ReceiveConfigC.h"
#include "app/DeviceViews.h"
#include "device/ui/DeviceCtrl.h"
#include "guiobj/CBase.h"
#include "guiobj/CFactory.h"
#include "model/ObjectT.h"
#include "IOCP/IOCPConstants.h"
#include "shell/LiveRefresh.h"
#include "support/LogCapture.h"
#include "support/LoopbackBlock.h"
#include "widgets/CBar.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kNvP24s = 99;
constexpr int kNvP24sl = 104;
constexpr int kWux2448 = 115;
constexpr int kNvP44 = 120;

class SlowDeviceWindowTest : public SimWindowTest {};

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
    // live tick. The moment is counted in passes of the live cycle, which a starved machine makes
    // later, never more.
    const shell::LiveRefresh& live = window_->GetLiveRefresh();
    std::optional<int> disagreeingSince;
    int longestDisagreement = 0;
    const bool back = QTest::qWaitFor(
        [&] {
            const bool tileGreen = Tile(devid).LampColor() == green;
            if (tileGreen == lampLit())
                disagreeingSince.reset();
            else if (!disagreeingSince)
                disagreeingSince = live.Passes();
            if (disagreeingSince)
                longestDisagreement = std::max(longestDisagreement, live.Passes() - *disagreeingSince);
            return Online(devid) && tileGreen && lampLit();
        },
        20000);
    ASSERT_TRUE(back) << "not online again; " << LoadsAsked() << " loads asked";
    EXPECT_LE(longestDisagreement, 3) << "the tile and the page disagreed for " << longestDisagreement << " live passes";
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

// The tile's lamp and the device page at every load of a device whose values come slowly (an
// NV-P24SL, some 800 values one each 3 ms: a couple of seconds a load). Connected and loading,
// the lamp is yellow; it is red only while the link is down, and green once the values are in.
// Meanwhile the page's online lamp is off and a note over the page says that the values are being
// loaded, so the readings, which wait behind the load, are not taken for live ones; once loaded
// the note goes and the online lamp lights. The page follows the tile within a few live ticks.
TEST_F(SlowDeviceWindowTest, ALoadingDeviceShowsYellowAndItsPageSaysItLoadsAtEveryLoad)
{
    OpenWithDevices({{"127.0.0.64", kNvP24sl}});
    NameSimDevice(0, "Slow Amp");
    sim::SimDevice& device = simulator_->Device(0);
    device.Faults().answerPaceMs = 3;
    const int devid = AddFound(0, "NV-P24SL", 7320, false);
    app::DeviceViews& views = window_->GetDeviceViews();
    views.ShowDeviceTab(devid);
    guiobj::CFactory* page = views.DevicePage(devid);
    ASSERT_NE(page, nullptr);
    CBar* pageLamp = OnlineLamp(*page);
    ASSERT_NE(pageLamp, nullptr);
    const QColor red(255, 0, 0), yellow(255, 255, 0), green(0, 255, 0);
    const auto noteShown = [&] {
        const QLabel* note = LoadingNote();
        return note && note->isVisible() && note->text().contains("Loading");
    };
    const auto pageSaysLoading = [&] { return noteShown() && pageLamp->GetValue() <= 0; };
    const auto pageSaysOnline = [&] { return !noteShown() && pageLamp->GetValue() > 0; };
    const QString folder = QStringLiteral(SONVARD_BINARY_DIR "/test-output/app");
    QDir().mkpath(folder);

    // Looks at the tile and the page until the device is online and both say so: the lamp's
    // colours, each run of one colour once; the looks at which the page, yellow for more than
    // three passes of the live cycle (counted as the program counts them, which a starved machine
    // makes later, never more), did not say it loads.
    using Clock = std::chrono::steady_clock;
    const shell::LiveRefresh& live = window_->GetLiveRefresh();
    constexpr int kSettlePasses = 3;
    struct Looks {
        std::vector<QColor> lamps;
        int pageChecks = 0;
        int pageWrong = 0;
        double yellowSeconds = 0;
    };
    const auto watch = [&](const char* picture) {
        Looks looks;
        std::optional<Clock::time_point> yellowSince;
        int yellowSincePass = 0;
        bool pictured = picture == nullptr;
        const bool done = QTest::qWaitFor(
            [&] {
                const QColor lamp = Tile(devid).LampColor();
                if (looks.lamps.empty() || looks.lamps.back() != lamp)
                    looks.lamps.push_back(lamp);
                if (lamp != yellow) {
                    if (yellowSince)
                        looks.yellowSeconds += std::chrono::duration<double>(Clock::now() - *yellowSince).count();
                    yellowSince.reset();
                } else if (!yellowSince) {
                    yellowSince = Clock::now();
                    yellowSincePass = live.Passes();
                } else if (live.Passes() - yellowSincePass > kSettlePasses) {
                    ++looks.pageChecks;
                    looks.pageWrong += !pageSaysLoading();
                    if (!pictured) {
                        pictured = true;
                        EXPECT_TRUE(window_->grab().save(folder + "/" + picture));
                    }
                }
                return lamp == green && Online(devid) && pageSaysOnline();
            },
            20000);
        EXPECT_TRUE(done) << "not online again: lamp " << Tile(devid).LampColor().name().toStdString();
        return looks;
    };
    const auto names = [](const std::vector<QColor>& colors) {
        std::string text;
        for (const QColor& color : colors)
            text += color.name().toStdString() + " ";
        return text;
    };
    const auto expectLoadShown = [&](const char* load, const Looks& looks, const std::vector<QColor>& lamps) {
        EXPECT_EQ(names(looks.lamps), names(lamps)) << load << ": the lamp's colours";
        EXPECT_GT(looks.pageChecks, 0) << load;
        EXPECT_EQ(looks.pageWrong, 0) << load << ": of " << looks.pageChecks << " looks while loading";
        std::printf("%s: loading shown for %.1f s\n", load, looks.yellowSeconds);
    };

    // The first connect of the found device.
    expectLoadShown("first connect", watch(nullptr), {yellow, green});

    // The link drops: red while it is down, yellow while the device loads again.
    device.ClearReceived();
    device.Faults().dropAfterFrames = 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Online(devid) && Tile(devid).LampColor() == red; }, 5000));
    device.Faults().dropAfterFrames = 0;
    expectLoadShown("reconnect", watch(nullptr), {red, yellow, green});

    // "Reload" on the tile; the looks begin once the lamp has left green.
    ChooseOnTile(devid, "Reload");
    (void)QTest::qWaitFor([&] { return Tile(devid).LampColor() != green; }, 2000);
    expectLoadShown("Reload", watch("loading-device-window.png"), {yellow, green});
    EXPECT_EQ(LoadsAsked(), 2); // the reconnect's and the Reload's
}

// Two devices, one page shown: the other device's live readings are read seldom, but again before
// they are as old as the link's bound, so that a page turned to at any moment shows readings within
// the bound. The user turns to its page just before it is read again, when its readings are
// oldest: the page shows no note at any look for a bound after, and its online lamp stays lit, as
// the device is.
TEST_F(SlowDeviceWindowTest, APageTurnedToAtItsOldestReadingsShowsNoNote)
{
    OpenWithDevices({{"127.0.0.65", kNvP12}, {"127.0.0.66", kWux2448}});
    const int shown = AddFound(0, "NV-P12", 7330);
    const int seldom = AddFound(1, "WUX2448", 7331);
    app::DeviceViews& views = window_->GetDeviceViews();
    QTabBar* bar = window_->DeviceTabs()->tabBar();
    const auto tabOf = [bar](int devid) {
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabData(i).toInt() == devid)
                return i;
        return -1;
    };
    ASSERT_GE(tabOf(seldom), 0);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabOf(seldom)).center());
    guiobj::CFactory* page = views.DevicePage(seldom);
    ASSERT_NE(page, nullptr);
    CBar* lamp = OnlineLamp(*page);
    ASSERT_NE(lamp, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Online(seldom) && lamp->GetValue() > 0 && !LoadingNote()->isVisible(); }));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabOf(shown)).center());
    ASSERT_EQ(views.CurrentDeviceTab(), shown);

    // The passes of the live cycle at which the device not shown is asked for its readings: a pass
    // comes at least its period after the last, so the passes between two reads count the time
    // between them as the program does, which a starved machine makes longer, never the count.
    const shell::LiveRefresh& live = window_->GetLiveRefresh();
    sim::SimDevice& device = simulator_->Device(1);
    const auto readingsAsked = [&] {
        int reads = 0;
        for (const auto& frame : device.ReceivedFrames())
            for (const sim::ReceivedPacket& packet : frame)
                reads += packet.Kind() == 0 && packet.id == 48 && packet.sid == 100;
        return reads;
    };
    const auto bound = std::chrono::milliseconds(iocp::kKeepAliveIntervalMs * iocp::kMaxUnansweredKeepAlives);
    const auto nextRead = [&] {
        const int before = readingsAsked();
        const bool read = QTest::qWaitFor([&] { return readingsAsked() > before; }, int(4 * bound.count()));
        return read ? std::optional<int>(live.Passes()) : std::nullopt;
    };
    // Two reads in a row tell how long the device goes unread; the user turns to its page three
    // passes before the third.
    const auto first = nextRead();
    ASSERT_TRUE(first) << "not read within four times the bound";
    const auto second = nextRead();
    ASSERT_TRUE(second) << "not read within four times the bound";
    const int unread = *second - *first;
    const int boundPasses = int(bound.count()) / shell::LiveRefresh::kPeriodMs;
    std::printf("read again after %d passes of the live cycle, the bound %d\n", unread, boundPasses);
    EXPECT_LT(unread, boundPasses);
    ASSERT_TRUE(QTest::qWaitFor([&] { return live.Passes() >= *second + unread - 3; }, int(4 * bound.count())));

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabOf(seldom)).center());
    ASSERT_EQ(views.CurrentDeviceTab(), seldom);
    bool noted = false;
    bool lampLit = true;
    (void)QTest::qWaitFor(
        [&] {
            noted = noted || LoadingNote()->isVisible();
            lampLit = lampLit && lamp->GetValue() > 0;
            return false;
        },
        int(bound.count()));
    EXPECT_FALSE(noted) << "a note on a page turned to";
    EXPECT_TRUE(lampLit);
    EXPECT_TRUE(Online(seldom));
}

// A planned NV-P44 whose last preset is 3 merges into a real one whose answers come 3.5 s late,
// longer than the merge waits for the device to confirm the output preset: the failure is logged
// as an error on loading, and from then on, also once the device has answered everything it was
// sent, it is shown not online: tile yellow (it answers), page lamp off, and the note beside the
// tabs names the device and the preset it did not confirm, and the entry of its menu that brings
// it back (it stands in the rack: Repush); never loading, never green. A Repush brings it online.
TEST_F(SlowDeviceWindowTest, AMergeWhoseOutputPresetIsNotConfirmedShowsTheDeviceNotOnlineAndNamesIt)
{
    constexpr int kNvP44 = 120;
    OpenWithDevices({{"127.0.0.67", kNvP44}});
    const int real = AddFound(0, "NV-P44", 7340);
    const int planned = AddPlanned(kNvP44, "NV-P44", "stage");
    const auto list = window_->Hub().FindObjectList(planned);
    ASSERT_NE(list, nullptr);
    auto* lastPreset = const_cast<model::ObjectList&>(*list).FindObjectT<int>(model::Obj(60001, 20).Key());
    ASSERT_NE(lastPreset, nullptr);
    lastPreset->data = {3};
    app::DeviceViews& views = window_->GetDeviceViews();
    views.ShowDeviceTab(real);
    guiobj::CFactory* page = views.DevicePage(real);
    ASSERT_NE(page, nullptr);
    CBar* lamp = OnlineLamp(*page);
    ASSERT_NE(lamp, nullptr);
    const QColor yellow(255, 255, 0), green(0, 255, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tile(real).LampColor() == green && !LoadingNote()->isVisible(); }));

    const auto record = [this](int devid) {
        device::DeviceInfo info;
        EXPECT_EQ(window_->Devices().GetDeviceInfo(devid, info), 0) << devid;
        return info;
    };
    std::vector<device::DeviceInfo> plannedRecords{record(planned)};
    plannedRecords[0].Serial = 7340;
    constexpr int kLateMs = 3500; // the NV-P44 waits 3 s for its output preset
    simulator_->Device(0).Faults().answerDelayMs = kLateMs;
    testsupport::LogCapture log(base::LogWarning);
    bool failed = false;
    bool shownOnlineOrLoading = false;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        failed = failed || log.Contains("CDS_LOADOUTPRESET: Error on loading");
        if (failed)
            shownOnlineOrLoading = shownOnlineOrLoading || Tile(real).LampColor() == green || lamp->GetValue() > 0
                                   || LoadingNote()->text().contains("Loading");
    });
    sampler.start(5);
    // The status line tells it too, whichever page is shown; it shows a message for seconds only.
    bool statusSaid = false;
    QObject::connect(window_->statusBar(), &QStatusBar::messageChanged, [&](const QString& message) {
        statusSaid = statusSaid
                     || message.contains("did not confirm output preset 3: not online. Choose Repush in its menu.");
    });
    app::ReceiveConfigC* merge = window_->MergeWindow();
    merge->SetPause(0);
    QSignalSpy finished(merge, &app::ReceiveConfigC::MergeFinished);
    window_->MergeDeviceLists(plannedRecords, {record(real)});
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_EQ(merge->LastResult().Text(), "MERGE RESULT: merged=1 not merged=0");
    EXPECT_TRUE(log.Contains("CDS_LOADOUTPRESET: Error on loading"));

    // Everything the device was sent has been answered once its answer to a probe sent now is in.
    device::CDeviceHandler& handler = *window_->Devices().FindDeviceHandler(real);
    const auto bound = std::chrono::milliseconds(iocp::kKeepAliveIntervalMs * iocp::kMaxUnansweredKeepAlives);
    auto probe = std::make_shared<std::atomic<int>>(0);
    handler.WaitOnJobs(int(kLateMs + bound.count()), [probe](int result) { *probe = result; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe->load() != 0; }, int(2 * (kLateMs + bound.count()))));
    ASSERT_EQ(probe->load(), 1);
    const QString name = QString::fromStdString(handler.GetUserName());
    const QString said =
        QStringLiteral("%1 did not confirm output preset 3: not online. Choose Repush in its menu.").arg(name);
    EXPECT_TRUE(QTest::qWaitFor([&] { return LoadingNote()->isVisible() && LoadingNote()->text() == said; }))
        << "the note: \"" << LoadingNote()->text().toStdString() << "\"";
    EXPECT_TRUE(statusSaid) << "the status line did not say it";
    QCoreApplication::processEvents(); // the note laid out for its text shows the whole of it
    EXPECT_LE(LoadingNote()->fontMetrics().horizontalAdvance(said), LoadingNote()->contentsRect().width());
    EXPECT_EQ(Tile(real).LampColor(), yellow);
    EXPECT_FALSE(Online(real));
    EXPECT_EQ(lamp->GetValue(), 0.0f);
    EXPECT_FALSE(shownOnlineOrLoading) << "online or loading once the preset had failed";
    sampler.stop();
    const QString folder = QStringLiteral(SONVARD_BINARY_DIR "/test-output/app");
    QDir().mkpath(folder);
    EXPECT_TRUE(window_->grab().save(folder + "/unconfirmed-preset-window.png"));

    // The merged device stands in the rack: Repush writes the program's values into it.
    simulator_->Device(0).Faults().answerDelayMs = 0;
    ChooseOnTile(real, "Repush");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Online(real) && Tile(real).LampColor() == green && lamp->GetValue() > 0 && !LoadingNote()->isVisible(); },
        10000));
}

// A device of the window's list that pushes a live block every 2 ms while it sends its load a value
// each 15 ms, some 12 s: more pushes than it holds objects. It comes online with the one load it
// was asked for on the link it was found on, and stays online past the keep-alive bound.
TEST_F(SlowDeviceWindowTest, ADeviceThatPushesValuesWhileItLoadsSlowlyComesOnlineWithOneLoad)
{
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    OpenWithDevices({{"127.0.0.64", kNvP24s}});
    sim::DeviceFaults& faults = simulator_->Device(0).Faults();
    faults.answerPaceMs = 15;
    faults.pushId = 48;
    faults.pushSid = 100;
    faults.pushPeriodMs = 2;
    const auto start = Clock::now();
    const int devid = AddFound(0, "NV-P24S", 7320, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Online(devid); }, 60000))
        << "never online; " << LoadsAsked() << " loads asked on " << simulator_->Device(0).Connections() << " links";
    std::printf("NV-P24S at 15 ms a value, pushing each 2 ms: online after %.1f s\n", seconds(Clock::now() - start));
    const auto bound = std::chrono::milliseconds(iocp::kKeepAliveIntervalMs * iocp::kMaxUnansweredKeepAlives);
    const auto stayed = Clock::now();
    bool dropped = false;
    while (!dropped && Clock::now() - stayed < bound + std::chrono::seconds(2)) {
        QTest::qWait(100);
        dropped = !Online(devid);
    }
    EXPECT_FALSE(dropped) << "dropped " << seconds(Clock::now() - stayed) << " s after it came online";
    EXPECT_EQ(LoadsAsked(), 1);
    EXPECT_EQ(simulator_->Device(0).Connections(), 1);
}

// A device that sends a value each 12 ms (a load of some 9 s) hangs, its network side sending an
// empty frame each second, and is lost; the window reconnects while it still hangs, which swallows
// the serial question of the reconnect. Restored three seconds after the reconnect, it owes the
// question it swallowed and has nothing else to answer: nothing more is sent on that link while the
// question is owed (no keep-alive behind it), so the link is lost once nothing came back for the
// bound, and the window reconnects. On the next link the device answers the question and comes
// online with one load, and stays online on that link.
TEST_F(SlowDeviceWindowTest, ASlowDeviceBackFromAHangThatSwallowedTheQuestionIsLostAndOnlineOnTheNextLink)
{
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    OpenWithDevices({{"127.0.0.65", kNvP24s}});
    const int devid = AddFound(0, "NV-P24S", 7330);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Online(devid); }, 10000));
    sim::SimDevice& device = simulator_->Device(0);
    device::CDeviceHandler& handler = *window_->Devices().FindDeviceHandler(devid);
    device.Faults().answerPaceMs = 12;
    device.Faults().silent = true;
    device.Faults().emptyFramePeriodMs = iocp::kKeepAliveIntervalMs;
    const int hungOn = device.Connections();
    const auto bound = std::chrono::milliseconds(iocp::kKeepAliveIntervalMs * iocp::kMaxUnansweredKeepAlives);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handler.IsConnected(); }, int(2 * bound.count())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.Connections() > hungOn && handler.IsConnected(); },
                                int(4 * bound.count())));
    const int swallowedOn = device.Connections();
    const auto serialQuestions = [&] {
        int questions = 0;
        for (const auto& frame : device.ReceivedFrames())
            for (const sim::ReceivedPacket& packet : frame)
                questions += packet.Kind() == 0 && packet.id == 1 && packet.sid == 3;
        return questions;
    };
    device.ClearReceived();
    QTest::qWait(3000);
    ASSERT_GE(serialQuestions(), 1) << "the serial question was not asked while the device hung";
    device.Faults().silent = false;
    device.Faults().emptyFramePeriodMs = 0;
    const auto restoredAt = Clock::now();
    device.ClearReceived();
    // The question has been owed since before the restore, so that link is lost within the bound
    // of it (counted in passes of the live cycle, which a starved machine makes later, never more);
    // until then it brings the device nothing.
    const int restoredAtPass = window_->GetLiveRefresh().Passes();
    const int framesAtRestore = device.FramesReceived();
    int framesOnSwallowedLink = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const int frames = device.FramesReceived() - framesAtRestore;
            if (device.Connections() == swallowedOn)
                framesOnSwallowedLink = frames;
            return !handler.IsConnected() || device.Connections() > swallowedOn;
        },
        int(4 * bound.count())))
        << "the link that owes the swallowed question was kept";
    const int lostAfter = window_->GetLiveRefresh().Passes() - restoredAtPass;
    std::printf("the link was lost %.1f s, %d passes of the live cycle after the restore\n",
                seconds(Clock::now() - restoredAt), lostAfter);
    EXPECT_LE(lostAfter, bound / std::chrono::milliseconds(shell::LiveRefresh::kPeriodMs))
        << "passes of the live cycle before the link that owes the question was lost";
    EXPECT_EQ(framesOnSwallowedLink, 0) << "frames sent behind the question it owed";

    const auto load = std::chrono::milliseconds(12 * int(device.Store().Size()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Online(devid); }, int(10 * (load + 3 * bound).count())))
        << "not online; " << device.Connections() - swallowedOn << " links more";
    std::printf("online %.1f s after the restore, its load %.1f s\n", seconds(Clock::now() - restoredAt),
                seconds(load));
    QTest::qWait(int(bound.count()));
    EXPECT_TRUE(Online(devid));
    EXPECT_EQ(device.Connections(), swallowedOn + 1) << "the link it came online on was dropped";
    EXPECT_EQ(serialQuestions(), 1) << "the question answered on the next link";
    EXPECT_EQ(LoadsAsked(), 1);
}

// The shipped preset library of the NV-P44 (the device setting and twelve presets of 485 values)
// imported through the tile's menu into an NV-P44 answering one packet each 20 ms, its page shown,
// pushing a live block each 50 ms ahead of its answers or not: each entry's values are worked off
// for some 10 s before its store command is answered, the device is then asked to load its values
// again, some 20 s. The import ends without an error, the device holds the library's name, and it
// is online on the link it was found on, asked for the one load of the import's end.
class SlowLibraryImportTest : public SlowDeviceWindowTest {
protected:
    void ImportIntoASlowDevice(bool pushes)
    {
        using Clock = std::chrono::steady_clock;
        const auto& block = testsupport::LoopbackBlock::OfThisProcess();
        OpenWithDevices({{block.Address(23, pushes ? 2 : 1), kNvP44}});
        const int devid = AddFound(0, "NV-P44", 7340);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Online(devid); }, 10000));
        window_->GetDeviceViews().ShowDeviceTab(devid); // its live values read each tick
        sim::SimDevice& device = simulator_->Device(0);
        device.Faults().answerPaceMs = 20;
        if (pushes) {
            device.Faults().pushId = 48;
            device.Faults().pushSid = 100;
            device.Faults().pushPeriodMs = 50;
        }
        device.ClearReceived();
        const int links = device.Connections();
        ModalAnswers answers;
        answers.File(SONVARD_BINARY_DIR "/data/products/NV-P44/NV-P44.cdlb");
        const auto start = Clock::now();
        bool emptied = false;
        bool named = false;
        QMessageBox* error = nullptr;
        // The device's library name goes "empty" as the import begins and takes the library's
        // name once every entry is in.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const std::string name = SimText(0, 9, 9);
            emptied = emptied || name == "empty";
            named = named || (emptied && !name.empty() && name != "empty");
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                error = box;
                box->reject();
            }
        });
        watch.start(50);
        const qsizetype toldBefore = prompter_.Shown().size();
        const auto told = [&] { return prompter_.Shown().size() > toldBefore; };
        ChooseOnTile(devid, "Preset Library", "Import from File to DSP");
        // The import ends with the device asked to load its values again, and online once they are in;
        // an import that fails says so (a box, or the message of an automatic run) and ends the wait.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return error || told() || (named && LoadsAsked() > 0 && Online(devid)); }, 300000))
            << "the import did not end; " << device.Connections() - links << " links more, " << LoadsAsked()
            << " loads asked";
        watch.stop();
        EXPECT_EQ(error, nullptr) << "an error was shown";
        EXPECT_FALSE(told()) << "the import told: " << prompter_.Shown().back().toStdString();
        EXPECT_TRUE(answers.AllAnswered());
        std::printf("the library imported at 20 ms a packet%s in %.1f s\n", pushes ? ", pushing each 50 ms" : "",
                    std::chrono::duration<double>(Clock::now() - start).count());
        EXPECT_EQ(device.Connections(), links);
        EXPECT_EQ(LoadsAsked(), 1);
    }
};

TEST_F(SlowLibraryImportTest, ALibraryImportedIntoASlowDeviceEndsOnItsLink)
{
    ImportIntoASlowDevice(false);
}

TEST_F(SlowLibraryImportTest, ALibraryImportedIntoASlowDevicePushingALiveBlockEndsOnItsLink)
{
    ImportIntoASlowDevice(true);
}

// A WUX2448 found while it sends its load a value each 5 ms (some 10 s, longer than the link's
// bound): its answers tell that it works, so no keep-alive goes to it while it owes its load, and
// none waits behind the load to hold back what is asked once it is in. It is online with the one
// load it was asked for, on the link it was found on.
TEST_F(SlowDeviceWindowTest, ALoadingDeviceGetsNoKeepAliveQueuedBehindItsLoad)
{
    const auto& block = testsupport::LoopbackBlock::OfThisProcess();
    OpenWithDevices({{block.Address(23, 3), kWux2448}});
    sim::SimDevice& device = simulator_->Device(0);
    device.Faults().answerPaceMs = 5;
    device.ClearReceived();
    const int devid = AddFound(0, "WUX2448", 7350, false);
    // The keep-alives the device received after its load command, and whether the load's
    // answers were queued on it then.
    const auto keepAlivesAfterLoad = [&] {
        int keepAlives = 0;
        bool loading = false;
        for (const auto& frame : device.ReceivedFrames())
            for (const sim::ReceivedPacket& packet : frame) {
                loading = loading || (packet.Kind() == 1 && packet.id == 1 && packet.sid == 100);
                keepAlives += loading && packet.Kind() == 0 && packet.id == 0 && packet.sid == 0;
            }
        return keepAlives;
    };
    bool loadQueued = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            loadQueued = loadQueued || (LoadsAsked() == 1 && device.AnswersWaiting() > 100);
            return Online(devid);
        },
        60000))
        << LoadsAsked() << " loads asked";
    EXPECT_EQ(keepAlivesAfterLoad(), 0);
    EXPECT_TRUE(loadQueued) << "the load's answers were never queued on the device";
    EXPECT_EQ(LoadsAsked(), 1);
    EXPECT_EQ(device.Connections(), 1);
}

} // namespace
