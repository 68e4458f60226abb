#include "netscan/ScanRun.h"

#include "LoopbackPeers.h"
#include "RecordingScanView.h"
#include "TallySleeper.h"
#include "comm/ComClass.h"
#include "comm/JobQueue.h"
#include "netscan/AddressPlans.h"
#include "netscan/Sleeper.h"
#include "support/LoopbackBlock.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <set>

namespace {

using testsupport::LoopbackAddress;

// Sleeps for real and remembers how many threads slept at once. Told to gather, the sleeps wait
// for each other until that many slept at once, so that threads a paused machine starts late
// still meet; a run that never has that many at once goes on after the gathering bound.
class ConcurrencySleeper final : public netscan::Sleeper {
public:
    void SleepMs(int ms) override
    {
        const int now = ++inside_;
        int seen = most_;
        while (now > seen && !most_.compare_exchange_weak(seen, now)) {
        }
        {
            std::unique_lock lock(lock_);
            met_.notify_all();
            if (gather_ > 0 && !met_.wait_for(lock, std::chrono::seconds(30), [this] { return most_ >= gather_; }))
                gather_ = 0;
        }
        real_.SleepMs(ms);
        --inside_;
    }
    int Most() const { return most_; }
    void GatherUpTo(int count)
    {
        std::lock_guard guard(lock_);
        gather_ = count;
    }

private:
    netscan::SystemSleeper real_;
    std::atomic<int> inside_{0};
    std::atomic<int> most_{0};
    std::mutex lock_;
    std::condition_variable met_;
    int gather_ = 0; // under lock_
};

sim::ProbeIdentity Identity(int serial, const std::string& name)
{
    sim::ProbeIdentity identity;
    identity.serial = serial;
    identity.userName = name;
    return identity;
}

class ScanRunTest : public ::testing::Test {
protected:
    netscan::ScanRunConfig Config()
    {
        netscan::ScanRunConfig config;
        config.endPauseMs = 10;
        config.loopbackOnly = true;
        config.manufacturerId = 1;
        return config;
    }
    bool Scan(netscan::ScanRun& run, std::vector<std::string> addresses)
    {
        const int before = view.Completions();
        run.StartScan(std::move(addresses));
        return testsupport::WaitUntil([&] { return view.Completions() > before; }, 20000);
    }

    LoopbackBench bench;
    comm::JobQueue queue;
    ConcurrencySleeper sleeper;
    RecordingScanView view;
};

TEST_F(ScanRunTest, ScanOverLoopbackRangeFindsTheAnsweringDevices)
{
    const auto first = Identity(1001, "A"), second = Identity(1002, "B");
    bench.AddDevice(LoopbackAddress(10, 2), &first);
    bench.AddDevice(LoopbackAddress(10, 5), &second);
    bench.AddDeviceWithObjects(LoopbackAddress(10, 3), {sim::SimObject::Ints(9, 8, {0x41})}); // too few answers
    SilentPeer silent(LoopbackAddress(10, 4), netscan::kDevicePort);                            // never answers
    ASSERT_TRUE(silent.IsListening());
    // .1 and .6 refuse the connection.

    netscan::ScanRun run({bench.pool, bench.executor, queue, sleeper}, view, Config());
    std::vector<std::string> addresses = netscan::EnumerateRange(LoopbackAddress(10, 1), LoopbackAddress(10, 6)).addresses;
    addresses.push_back(LoopbackAddress(10, 2)); // given twice: probed once
    ASSERT_TRUE(Scan(run, addresses));

    std::set<int> serials;
    for (const device::DeviceInfo& info : run.Found())
        serials.insert(info.Serial);
    EXPECT_EQ(serials, (std::set<int>{1001, 1002}));
    EXPECT_EQ(view.CompletedWith(), 2);
    ASSERT_EQ(view.Shown().size(), 2u);
    EXPECT_EQ(view.Shown().back().second, 2);

    const auto keys = run.ProbeKeys();
    EXPECT_EQ(keys.size(), 6u);
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).count("ETHER:" + LoopbackAddress(10, 4)), 1u);
    const auto progress = view.Progress();
    EXPECT_EQ(progress.front(), std::make_pair(0, 7));
    EXPECT_EQ(progress.back(), std::make_pair(7, 7));
    EXPECT_EQ(std::count_if(progress.begin(), progress.end(), [](auto p) { return p.first == 6; }), 1);
    EXPECT_EQ(view.ScanningChanges(), (std::vector<bool>{true, false}));

    // Probes keep their connections until closed; closing deletes them and empties the list.
    // The peer's thread takes the connection in its own time.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return silent.Accepted() == 1; }));
    EXPECT_EQ(silent.Open(), 1);
    run.CloseProbes();
    EXPECT_EQ(run.ProbeCount(), 0u);
    EXPECT_TRUE(run.Found().empty());
    EXPECT_TRUE(testsupport::WaitUntil([&] { return silent.Open() == 0; }));
}

TEST_F(ScanRunTest, TwentyProbesRunAtOnce)
{
    std::vector<std::unique_ptr<SilentPeer>> peers;
    std::vector<std::string> addresses;
    for (int host = 1; host <= 25; ++host) {
        addresses.push_back(LoopbackAddress(11, host));
        peers.push_back(std::make_unique<SilentPeer>(addresses.back(), netscan::kDevicePort));
    }
    sleeper.GatherUpTo(netscan::kParallelProbes);
    netscan::ScanRun run({bench.pool, bench.executor, queue, sleeper}, view, Config());
    ASSERT_TRUE(Scan(run, addresses));
    EXPECT_EQ(sleeper.Most(), netscan::kParallelProbes);
    EXPECT_EQ(run.ProbeCount(), 25u);
    EXPECT_EQ(view.CompletedWith(), 0);
}

TEST_F(ScanRunTest, NextScanClosesAndDeletesTheProbesOfTheLastOne)
{
    SilentPeer silent(LoopbackAddress(12, 1), netscan::kDevicePort);
    ASSERT_TRUE(silent.IsListening());
    netscan::ScanRun run({bench.pool, bench.executor, queue, sleeper}, view, Config());
    ASSERT_TRUE(Scan(run, {LoopbackAddress(12, 1)}));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return silent.Accepted() == 1; }));
    EXPECT_EQ(silent.Open(), 1);
    ASSERT_TRUE(Scan(run, {LoopbackAddress(12, 1)})); // no CloseProbes in between: probed again
    EXPECT_TRUE(testsupport::WaitUntil([&] { return silent.Accepted() == 2; }));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return silent.Open() == 1; }));
    EXPECT_EQ(run.ProbeCount(), 1u);
}

TEST_F(ScanRunTest, ResultsHandedOverKeepTheirConnections)
{
    const auto identity = Identity(2001, "C");
    sim::SimDevice* device = bench.AddDevice(LoopbackAddress(13, 1), &identity);
    SilentPeer silent(LoopbackAddress(13, 2), netscan::kDevicePort);
    ASSERT_TRUE(silent.IsListening());
    auto run = std::make_unique<netscan::ScanRun>(netscan::ScanServices{bench.pool, bench.executor, queue, sleeper},
                                                  view, Config());
    ASSERT_TRUE(Scan(*run, {LoopbackAddress(13, 1), LoopbackAddress(13, 2), "10.1.2.3"}));
    netscan::ScanResults results = run->TakeResults();
    EXPECT_EQ(run->ProbeCount(), 0u);
    EXPECT_TRUE(run->Found().empty());
    EXPECT_TRUE(run->Addresses().empty());
    run.reset(); // the dialog's run may end: the results live on
    ASSERT_EQ(results.Found.size(), 1u);
    EXPECT_EQ(results.Addresses.size(), 3u);
    ASSERT_NE(results.Probes.Find("ETHER:" + LoopbackAddress(13, 1)), nullptr);
    EXPECT_EQ(results.Probes.Find("ETHER:" + LoopbackAddress(13, 1))->ComLink().GetState(), comm::ComConnected);
    EXPECT_EQ(results.Probes.Find("ETHER:10.1.2.3")->ComLink().GetState(), comm::ComIdle); // kept on loopback
    ASSERT_TRUE(testsupport::WaitUntil([&] { return silent.Accepted() == 1; }));
    EXPECT_EQ(silent.Open(), 1);
    EXPECT_EQ(device->Connections(), 1);
}

TEST_F(ScanRunTest, EmptyAddressListCompletesAtOnce)
{
    netscan::ScanRun run({bench.pool, bench.executor, queue, sleeper}, view, Config());
    ASSERT_TRUE(Scan(run, {}));
    EXPECT_EQ(view.Progress().back(), std::make_pair(0, 0));
    EXPECT_EQ(view.CompletedWith(), 0);
}

// Closing a scan while its probes wait for silent peers, or before its job ran: the probes stop
// within a poll step, so the caller waits for the kills and their settling pause, not for the
// probes' time-outs (3.5 s for a round of twenty); a stopped scan completes nothing.
TEST_F(ScanRunTest, ClosingStopsTheScanWithinTheCloseBound)
{
    constexpr int kPeers = 40;
    std::vector<std::unique_ptr<SilentPeer>> peers;
    std::vector<std::string> addresses;
    for (int host = 1; host <= kPeers; ++host) {
        addresses.push_back(LoopbackAddress(14, host));
        peers.push_back(std::make_unique<SilentPeer>(addresses.back(), netscan::kDevicePort));
    }
    // The probes count their time-outs in poll steps, which a paused machine stretches as it
    // stretches the close: the close is bound by the steps the probes take meanwhile. A stopped
    // probe ends the step it is in and begins at most one more; the close settles once. A close
    // that waited for the time-outs would see each probe take some seventy steps.
    constexpr int kStepsOfStoppedProbes = 2 * netscan::kParallelProbes + 1;
    const auto openLinks = [&] {
        int open = 0;
        for (const auto& peer : peers)
            open += peer->Open();
        return open;
    };
    const auto reached = [&] {
        int accepted = 0;
        for (const auto& peer : peers)
            accepted += peer->Accepted();
        return accepted;
    };
    const auto closeWhileProbing = [&](const std::function<void(std::unique_ptr<netscan::ScanRun>&)>& close) {
        // The probes stay in their waits while this test looks, whatever its pace; from the close
        // on they wait as long as they would for real peers.
        HeldSleeper probesWait;
        auto run = std::make_unique<netscan::ScanRun>(
            netscan::ScanServices{bench.pool, bench.executor, queue, probesWait}, view, Config());
        const int reachedBefore = reached();
        run->StartScan(addresses);
        // Expected, not asserted, so that the probes are released whatever the outcome.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return reached() - reachedBefore == netscan::kParallelProbes; }, 5000));
        probesWait.Release();
        const int stepsBefore = probesWait.SleepsBegun();
        const auto start = std::chrono::steady_clock::now();
        close(run);
        EXPECT_LE(probesWait.SleepsBegun() - stepsBefore, kStepsOfStoppedProbes)
            << "closed after " << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() << " s";
        EXPECT_TRUE(testsupport::WaitUntil([&] { return openLinks() == 0; }));
        EXPECT_EQ(reached() - reachedBefore, netscan::kParallelProbes) << "the second round was probed";
    };
    {
        SCOPED_TRACE("CloseProbes");
        closeWhileProbing([](auto& run) {
            run->CloseProbes();
            EXPECT_EQ(run->ProbeCount(), 0u);
        });
    }
    {
        SCOPED_TRACE("the dialog's run goes");
        closeWhileProbing([](auto& run) { run.reset(); });
    }
    EXPECT_EQ(view.Completions(), 0);
    EXPECT_EQ(view.ScanningChanges(), (std::vector<bool>{true, false, true, false}));

    // Stopped before its job ran (the queue was busy): the job does nothing when its turn comes.
    std::promise<void> release;
    queue.Do([done = release.get_future().share()] { done.wait(); });
    TallySleeper steps;
    netscan::ScanRun run({bench.pool, bench.executor, queue, steps}, view, Config());
    run.StartScan(addresses);
    run.CloseProbes();
    EXPECT_EQ(steps.SleepsBegun(), 0) << "no probe to wait for";
    release.set_value();
    std::promise<void> drained;
    queue.Do([&] { drained.set_value(); });
    drained.get_future().wait();
    EXPECT_EQ(openLinks(), 0);
    EXPECT_EQ(run.ProbeCount(), 0u);
    EXPECT_EQ(view.ScanningChanges().size(), 4u);
}

} // namespace
