// Devices whose network side still sends while they answer no read: an empty frame every
// interval, or the keep-alive's answer alone. Each is shown offline within the keep-alive bound,
// whether its page is shown (reads at every tick) or not (a read each short period, whatever its
// family reads in its batches), stays offline while it is hung, and is online again once it
// answers.
#include "ConnectedModel.h"
#include "device/DeviceConstants.h"
#include "models/LivePoller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

using namespace modeltests;

namespace {

using Clock = std::chrono::steady_clock;

struct Row {
    const char* name;
    int type;
    bool watched;
    std::function<void(sim::DeviceFaults&, bool hung)> fault;
};

struct HungDevice {
    HungDevice(const Row& row, const std::string& address) : row(row), on(row.type, address)
    {
        settings.watched = row.watched;
        on.Handler().SetLiveDataSettings(&settings);
    }
    bool Online()
    {
        const uint32_t both = device::StatusConnected | device::StatusOnline;
        return (on.Handler().GetStatus() & both) == both;
    }

    const Row& row;
    LiveSettings settings;
    ConnectedModel on;
    int connectionsWhenHung = 0;
    bool seenReconnectedAndDropped = false;
    // The keep-alives the link had sent it after its first unanswered request, when it was first
    // seen offline.
    int keepAlivesToOffline = 0;
};

bool IsKeepAlive(const sim::ReceivedPacket& packet) { return packet.Kind() == 0 && packet.id == 0 && packet.sid == 0; }

// The keep-alives a device received after the first request it left unanswered, since its record
// was cleared: a silent device answers nothing, one that answers the keep-alive only leaves the
// first other request unanswered. The link sends at most one keep-alive each interval: the count
// is the link's own measure of the time that passed, which a starved machine does not shorten.
int KeepAlivesAfterFirstUnanswered(const sim::SimDevice& device, bool answersKeepAlives)
{
    const auto frames = device.ReceivedFrames();
    const auto unanswered = std::find_if(frames.begin(), frames.end(), [&](const auto& frame) {
        return !frame.empty() && (!answersKeepAlives || !std::all_of(frame.begin(), frame.end(), IsKeepAlive));
    });
    int keepAlives = 0;
    if (unanswered != frames.end())
        for (auto frame = std::next(unanswered); frame != frames.end(); ++frame)
            keepAlives += int(std::count_if(frame->begin(), frame->end(), IsKeepAlive));
    return keepAlives;
}

// A device of each row at 127.0.18.host and on, each connected on a link of the timing given and
// online.
void ConnectAll(std::span<const Row> rows, int host, const iocp::LinkTiming& timing,
                std::vector<std::unique_ptr<HungDevice>>& devices)
{
    for (const Row& row : rows) {
        devices.push_back(std::make_unique<HungDevice>(row, "127.0.18." + std::to_string(host++)));
        HungDevice& hung = *devices.back();
        hung.on.Handler().Connection().SetLinkTiming(timing);
        ASSERT_TRUE(hung.on.ConnectAndLoad()) << row.name;
        ASSERT_TRUE(hung.on.RunUntil([&] { return hung.Online(); }, 5000)) << row.name;
    }
}

} // namespace

TEST(HungLinkSimTest, ADeviceThatAnswersNoReadIsShownOfflineWithinTheBoundWhateverItStillSends)
{
    const iocp::LinkTiming timing = HangTestTiming();
    const auto bound = AnswerBound(timing);
    const auto emptyFrames = [&timing](sim::DeviceFaults& faults, bool hung) {
        faults.silent = hung;
        faults.emptyFramePeriodMs = hung ? timing.keepAliveIntervalMs : 0;
    };
    const auto keepAliveOnly = [](sim::DeviceFaults& faults, bool hung) { faults.keepAliveOnly = hung; };
    constexpr int kKelo44 = 120; // reads a short batch each second
    constexpr int kKelo88 = 124; // reads nothing of its own but every ten seconds
    const Row rows[] = {
        {"silent but for an empty frame each interval, page shown", kKelo44, true, emptyFrames},
        {"silent but for an empty frame each interval, no page shown", kKelo44, false, emptyFrames},
        {"answers the keep-alive only, no page shown", kKelo44, false, keepAliveOnly},
        {"answers the keep-alive only, page shown, no short batch", kKelo88, true, keepAliveOnly},
        {"answers the keep-alive only, no page shown, no short batch", kKelo88, false, keepAliveOnly},
    };
    std::vector<std::unique_ptr<HungDevice>> devices;
    ASSERT_NO_FATAL_FAILURE(ConnectAll(rows, 1, timing, devices));
    // One tick of the live cycle for every device, ten times as fast as the program's own.
    const auto tick = [&] {
        for (auto& hung : devices) {
            hung->on.Handler().PopulateLiveData();
            hung->on.app.gui.RunDue();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };

    // Whether a device is shown offline is looked at by a thread of its own, so that slow ticks
    // do not delay what is measured.
    std::vector<std::function<bool()>> offline;
    for (auto& hung : devices) {
        hung->on.Device().ClearReceived();
        hung->row.fault(hung->on.Device().Faults(), true);
        hung->connectionsWhenHung = hung->on.Device().Connections();
        offline.push_back([&hung = *hung] {
            if (hung.Online())
                return false;
            hung.keepAlivesToOffline =
                KeepAlivesAfterFirstUnanswered(hung.on.Device(), !hung.on.Device().Faults().silent);
            return true;
        });
    }
    const FirstMoments shownOffline(std::move(offline));
    const auto start = Clock::now();
    // Without a page the cycle reads once every short period of ticks: the first unanswered read
    // has gone out once that many ticks have passed, however slow they are.
    for (int ticks = 0;
         !shownOffline.AllHeld() && (ticks < 4 * models::LivePoller::kShortPeriod || Clock::now() - start < 4 * bound);
         ++ticks)
        tick();
    // The bound is the Part's run of unanswered keep-alives; one more interval for where in an
    // interval the first unanswered request left, and one for the check that follows it.
    const int boundKeepAlives = timing.maxUnansweredKeepAlives;
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const HungDevice& hung = *devices[i];
        SCOPED_TRACE(hung.row.name);
        EXPECT_TRUE(shownOffline.When(i)) << "stays online";
        if (!shownOffline.When(i))
            continue;
        EXPECT_LE(hung.keepAlivesToOffline, boundKeepAlives + 2);
        std::printf("%s: shown offline after %d keep-alives that followed its first unanswered request, the bound "
                    "%d\n",
                    hung.row.name, hung.keepAlivesToOffline, boundKeepAlives);
    }

    // While hung, a reconnect reaches the device, its link drops again within the bound, and the
    // device is never shown online. The wait counts reconnect rounds of ticks and bounds, so that
    // a loaded machine's slow ticks still fit; each device counts once it was seen so.
    const auto reconnectedAndDropped = [&] {
        for (auto& hung : devices)
            if (hung->on.Device().Connections() > hung->connectionsWhenHung && !hung->on.Handler().IsConnected())
                hung->seenReconnectedAndDropped = true;
        return std::all_of(devices.begin(), devices.end(), [](auto& hung) { return hung->seenReconnectedAndDropped; });
    };
    const int reconnectTicks = 6 * models::LivePoller::kReconnectPeriod;
    const auto dropTime = 10 * bound;
    for (auto [since, ticks] = std::pair{Clock::now(), 0};
         !reconnectedAndDropped() && (ticks < reconnectTicks || Clock::now() - since < dropTime); ++ticks) {
        tick();
        for (auto& hung : devices)
            EXPECT_FALSE(hung->on.Handler().GetStatus() & device::StatusOnline) << hung->row.name;
    }
    for (auto& hung : devices)
        EXPECT_TRUE(hung->seenReconnectedAndDropped) << hung->row.name;

    for (auto& hung : devices)
        hung->row.fault(hung->on.Device().Faults(), false);
    // A link opened while hung drops within the bound, the next attempt follows within the longest
    // gap of the pacing, and the device loads: a few bounds.
    const auto back = Clock::now();
    while (Clock::now() - back < 5 * bound
           && !std::all_of(devices.begin(), devices.end(), [](auto& hung) { return hung->Online(); }))
        tick();
    for (auto& hung : devices)
        EXPECT_TRUE(hung->Online()) << hung->row.name << " is online again once it answers";
}

// A device hangs, its network side answering the keep-alive or nothing at all, and is lost; the
// program reconnects while it still hangs, and the hang swallows the reconnect's serial question.
// Restored while that link is open, the device is online again on that link with one load, within
// two seconds of the program's own live cycle (20 ticks): its link is not dropped for the questions
// the hang swallowed. The waits are for these events; counted in ticks, a starved machine, which
// makes each tick longer, does not make the bound shorter.
TEST(HungLinkSimTest, ADeviceBackFromAHangThatSwallowedTheReconnectsQuestionIsOnlineAtOnceAndStays)
{
    const iocp::LinkTiming timing = HangTestTiming();
    const auto bound = AnswerBound(timing);
    constexpr int kKelo44 = 120;
    const auto silent = [](sim::DeviceFaults& faults, bool hung) { faults.silent = hung; };
    const auto keepAliveOnly = [](sim::DeviceFaults& faults, bool hung) { faults.keepAliveOnly = hung; };
    const Row rows[] = {
        {"answers the keep-alive only while hung", kKelo44, true, keepAliveOnly},
        {"answers nothing while hung", kKelo44, true, silent},
    };
    enum class Phase { Hung, Reconnected, Restored, Online };
    struct Restore {
        Phase phase = Phase::Hung;
        int connections = 0;
        Clock::time_point restoredAt{};
        int ticksSinceRestore = 0;
        std::optional<Clock::duration> onlineAfter;
    };
    // The program's live-data period is 100 ms: two seconds of its cycle.
    constexpr int kTicksToOnline = 20;
    std::vector<std::unique_ptr<HungDevice>> devices;
    std::vector<Restore> restores(std::size(rows));
    ASSERT_NO_FATAL_FAILURE(ConnectAll(rows, 31, timing, devices));
    // The load-all requests and serial questions the device received since its record was cleared.
    const auto count = [](HungDevice& hung, int kind, int id, int sid) {
        int found = 0;
        for (const auto& [type, packetId, packetSid] : hung.on.Received())
            found += (type & 7) == kind && packetId == id && packetSid == sid;
        return found;
    };
    // One tick of the live cycle for every device, at the program's pace.
    const auto tick = [&] {
        for (auto& hung : devices) {
            hung->on.Handler().PopulateLiveData();
            hung->on.app.gui.RunDue();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    for (std::size_t i = 0; i < devices.size(); ++i) {
        devices[i]->row.fault(devices[i]->on.Device().Faults(), true);
        restores[i].connections = devices[i]->on.Device().Connections();
        devices[i]->on.ClearReceived();
    }
    const auto allOnline = [&] {
        return std::all_of(restores.begin(), restores.end(), [](const Restore& r) { return r.phase == Phase::Online; });
    };
    const auto start = Clock::now();
    while (!allOnline() && Clock::now() - start < 40 * bound) {
        tick();
        for (std::size_t i = 0; i < devices.size(); ++i) {
            HungDevice& hung = *devices[i];
            Restore& restore = restores[i];
            switch (restore.phase) {
            case Phase::Hung:
                // Lost, and a new link is open whose serial question the hang swallowed.
                if (hung.on.Device().Connections() > restore.connections && hung.on.Handler().IsConnected()
                    && count(hung, 0, 1, 3) > 0)
                    restore.phase = Phase::Reconnected;
                break;
            case Phase::Reconnected:
                hung.row.fault(hung.on.Device().Faults(), false);
                restore.restoredAt = Clock::now();
                restore.connections = hung.on.Device().Connections();
                hung.on.ClearReceived();
                restore.phase = Phase::Restored;
                break;
            case Phase::Restored:
                ++restore.ticksSinceRestore;
                if (hung.Online()) {
                    restore.onlineAfter = Clock::now() - restore.restoredAt;
                    restore.phase = Phase::Online;
                }
                break;
            case Phase::Online:
                break;
            }
        }
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        ASSERT_EQ(restores[i].phase, Phase::Online);
        std::printf("%s: online %.2f s, %d ticks of the live cycle after the restore\n", rows[i].name,
                    std::chrono::duration<double>(*restores[i].onlineAfter).count(), restores[i].ticksSinceRestore);
        EXPECT_LE(restores[i].ticksSinceRestore, kTicksToOnline);
    }
    // It stays online on the link it came back on, past the bound of every question swallowed.
    const auto stayed = Clock::now();
    while (Clock::now() - stayed < 2 * bound)
        tick();
    for (std::size_t i = 0; i < devices.size(); ++i) {
        HungDevice& hung = *devices[i];
        SCOPED_TRACE(rows[i].name);
        EXPECT_TRUE(hung.Online());
        EXPECT_EQ(hung.on.Device().Connections(), restores[i].connections);
        EXPECT_EQ(count(hung, 1, 1, 100), 1) << "load-all requests after the restore";
    }
}

// A slow device (a value each 12 ms, a load of some 9 s) hangs, its network side still sending an
// empty frame each interval, and is lost; the program reconnects while it still hangs, and the hang
// swallows the reconnect's serial question. Restored then, the device answers what follows it; the
// question is asked again, the device answers it and loads: it is online with one load, on the link
// it came back on, within its load time and three seconds counted in ticks of the live cycle (which
// a starved machine makes longer, never shorter), and stays online.
TEST(HungLinkSimTest, ASlowDeviceBackFromAHangThatSwallowedItsQuestionIsAskedAgainAndLoadsOnceOnItsLink)
{
    constexpr int kNvP24s = 104;
    // A bound of 4 s: restored, the device answers only the question asked after the restore, and
    // on a busy machine that may come later than 2 s after the link's first keep-alive, which the
    // hang swallowed too; the device had then truly answered nothing for the bound.
    iocp::LinkTiming timing = HangTestTiming();
    timing.keepAliveIntervalMs = 1000;
    const auto bound = AnswerBound(timing);
    ConnectedModel on(kNvP24s, "127.0.18.40");
    LiveSettings settings;
    on.Handler().SetLiveDataSettings(&settings);
    on.Handler().Connection().SetLinkTiming(timing);
    ASSERT_TRUE(on.ConnectAndLoad());
    const auto online = [&] {
        const uint32_t both = device::StatusConnected | device::StatusOnline;
        return (on.Handler().GetStatus() & both) == both;
    };
    ASSERT_TRUE(on.RunUntil(online, 5000));
    const auto count = [&](int kind, int id, int sid) {
        int found = 0;
        for (const auto& [type, packetId, packetSid] : on.Received())
            found += (type & 7) == kind && packetId == id && packetSid == sid;
        return found;
    };
    // The live cycle twice the program's pace.
    constexpr int kTickMs = 50;
    const auto tick = [&] {
        on.Handler().PopulateLiveData();
        on.app.gui.RunDue();
        std::this_thread::sleep_for(std::chrono::milliseconds(kTickMs));
    };
    sim::DeviceFaults& faults = on.Device().Faults();
    faults.answerPaceMs = 12;
    faults.silent = true;
    faults.emptyFramePeriodMs = timing.keepAliveIntervalMs;
    int connections = on.Device().Connections();
    on.ClearReceived();
    // Lost, reconnected while hung, and the serial question asked on the new link.
    const auto start = Clock::now();
    bool swallowed = false;
    while (!swallowed && Clock::now() - start < 40 * bound) {
        tick();
        if (on.Device().Connections() > connections) {
            connections = on.Device().Connections();
            on.ClearReceived();
        }
        swallowed = connections > 1 && on.Handler().IsConnected() && count(0, 1, 3) >= 1;
    }
    ASSERT_TRUE(swallowed) << "no reconnect asked its question while the device hung";
    faults.silent = false;
    faults.emptyFramePeriodMs = 0;
    const auto restoredAt = Clock::now();
    on.ClearReceived();
    const auto load = std::chrono::milliseconds(12 * static_cast<int>(on.on.source.Keys().size()));
    int ticks = 0;
    for (; !online() && Clock::now() - restoredAt < 10 * load + 10 * bound; ++ticks)
        tick();
    ASSERT_TRUE(online()) << "not online " << std::chrono::duration<double>(Clock::now() - restoredAt).count()
                          << " s after the restore; " << on.Device().Connections() - connections << " links more";
    const auto onlineAfter = Clock::now() - restoredAt;
    std::printf("online %.2f s, %d ticks after the restore, its load %.2f s\n",
                std::chrono::duration<double>(onlineAfter).count(), ticks, std::chrono::duration<double>(load).count());
    EXPECT_LE(ticks, (load + std::chrono::seconds(3)) / std::chrono::milliseconds(kTickMs));
    const auto stayed = Clock::now();
    while (Clock::now() - stayed < 2 * bound)
        tick();
    EXPECT_TRUE(online());
    EXPECT_EQ(on.Device().Connections(), connections) << "the link it came back on was dropped";
    EXPECT_EQ(count(1, 1, 100), 1) << "load-all requests after the restore";
}
