/*
 * Follows scanned devices from the scan's results to their addition to the program. DeviceCreation
 * takes the results, including the open probe connections, and passes each device to an adder
 * through the GUI executor, while a progress view shows the steps. Start opens the progress view,
 * blocks the main window and queues the worker; Run does the work itself and can be called
 * directly. The fakes record what they are told, so the tests compare whole event sequences. One
 * test uses simulated devices on loopback, the others use hand-made results.
 */
#include "netscan/DeviceCreation.h"

#include "LoopbackPeers.h"
#include "RecordingScanView.h"
#include "comm/ComClass.h"
#include "comm/JobQueue.h"
#include "device/GuiExecutor.h"
#include "netscan/Sleeper.h"
#include "support/LoopbackBlock.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>

namespace {

using testsupport::LoopbackAddress;

// What the main window's add operation does with the connection: a handler of its own takes over
// the probe's link. Devices of another manufacturer are refused, as the main window does.
class FakeAdder final : public netscan::PhysicalDeviceAdder {
public:
    FakeAdder(iocp::IOCPPool& pool, comm::Executor& executor) : pool_(pool), executor_(executor) {}

    // Records the serial before any refusal, so added lists every device that was offered, not
    // just those accepted. The manufacturer is checked before the type, so a foreign device of an
    // unsupported type counts as foreign.
    netscan::AddOutcome AddPhysicalDevice(const device::DeviceInfo& info, netscan::ProbeMap& probes) override
    {
        added.push_back(info.Serial);
        if (info.Kennung != 1)
            return netscan::AddOutcome::ForeignManufacturer;
        if (info.Type > 126)
            return netscan::AddOutcome::NotSupported;
        auto handler = std::make_unique<comm::ComClass>(pool_, executor_);
        // The answer function is set before the connection is taken over, so an answer cannot
        // arrive while there is nobody to receive it. It locks because the test thread reads the
        // serials and waits on the condition variable.
        handler->SetIntFunction([this](int id, int sid, const std::vector<int>& values) {
            std::lock_guard guard(lock);
            if (id == 1 && sid == 3)
                answeredSerials.push_back(values.front());
            changed.notify_all();
        });
        // Without a probe for the device's connection text nothing is recorded, so tookOver can be
        // shorter than added.
        if (netscan::ScanC* probe = probes.Find(info.Con.Text))
            tookOver.push_back(handler->PickConnection(probe->ComLink()) == 0);
        // The handler has to outlive this call, as it now holds the connection that the test uses
        // later.
        handlers.push_back(std::move(handler));
        return netscan::AddOutcome::Added;
    }

    std::vector<int> added;
    std::vector<bool> tookOver;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> answeredSerials;
    // Last: the links go first, so their answer functions never find the members above gone.
    std::vector<std::unique_ptr<comm::ComClass>> handlers;

private:
    iocp::IOCPPool& pool_;
    comm::Executor& executor_;
};

// Turns each call into a string in one common list, so that the order between different calls can
// be checked as well.
class FakeProgress final : public netscan::CreationProgress {
public:
    void Open(int scanned, int found) override { events.push_back("open " + std::to_string(scanned) + "/" + std::to_string(found)); }
    void SetTotal(int total) override { events.push_back("total " + std::to_string(total)); }
    void Step(const std::string& text) override { events.push_back("step " + text); }
    void Done(bool close) override { events.push_back(close ? "done, close" : "done"); }
    void SetMainInputBlocked(bool blocked) override { events.push_back(blocked ? "block" : "unblock"); }
    void ReportNotAdded(const std::vector<std::string>& devices) override
    {
        for (const std::string& device : devices)
            events.push_back("not added: " + device);
    }
    std::vector<std::string> events;
};

// Every call for the GUI thread runs inline, one at a time, in the thread that makes it.
class InlineGui final : public device::GuiExecutor {
public:
    bool IsGuiThread() const override { return false; }
    void Post(int, std::function<void()> fn) override
    {
        // A recursive mutex lets a posted function post again in the same thread without a
        // deadlock. The test takes the same lock to read the events while the worker is running.
        std::lock_guard guard(lock);
        fn();
    }
    std::recursive_mutex lock;
};

class CountingSleeper final : public netscan::Sleeper {
public:
    void SleepMs(int ms) override
    {
        // Counts the time that was asked for but really sleeps at most 5 ms: a request for 1000 ms
        // adds 1000 and returns after about 5.
        slept += ms;
        real.SleepMs(std::min(ms, 5));
    }
    std::atomic<int> slept{0};
    netscan::SystemSleeper real;
};

TEST(DeviceCreation, ScannedDevicesAreAddedWithTheProbeConnectionsTakenOver)
{
    LoopbackBench bench;
    sim::ProbeIdentity first, second, foreign;
    first.serial = 11;
    second.serial = 12;
    foreign.serial = 13;
    foreign.manufacturerId = 9;
    sim::SimDevice* firstDevice = bench.AddDevice(LoopbackAddress(20, 1), &first);
    sim::SimDevice* secondDevice = bench.AddDevice(LoopbackAddress(20, 2), &second);
    bench.AddDevice(LoopbackAddress(20, 3), &foreign);
    SilentPeer silent(LoopbackAddress(20, 4), netscan::kDevicePort);

    comm::JobQueue queue;
    CountingSleeper sleeper;
    RecordingScanView view;
    netscan::ScanRunConfig config;
    config.endPauseMs = 0;
    config.loopbackOnly = true;
    config.manufacturerId = 1;
    netscan::ScanRun run({bench.pool, bench.executor, queue, sleeper}, view, config);
    // Five addresses: two own devices, one of another manufacturer, a peer that accepts but stays
    // silent, and one where nothing was set up. Three are therefore found, the foreign one
    // included.
    run.StartScan({LoopbackAddress(20, 1), LoopbackAddress(20, 2), LoopbackAddress(20, 3), LoopbackAddress(20, 4), LoopbackAddress(20, 5)});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return view.Completions() == 1; }, 20000));
    ASSERT_EQ(run.Found().size(), 3u);

    FakeAdder adder(bench.pool, bench.executor);
    FakeProgress progress;
    InlineGui gui;
    int updateQuestions = 0;
    {
        netscan::DeviceCreation creation(adder, progress, gui, sleeper);
        // TakeResults moves the results and their probes out of the scan run, which is why its
        // probe count is 0 afterwards.
        creation.Start(run.TakeResults(), {"Sonvard3::CreateDeviceThread", false, true}, queue,
                       [&] { ++updateQuestions; });
        // Closing the progress view is the last event, so once it appears the list is complete.
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            std::lock_guard guard(gui.lock);
            return !progress.events.empty() && progress.events.back() == "done, close";
        }));
        EXPECT_EQ(creation.Pending(), 0);
    }
    // "open 5/3" is scanned and found. There is one step per found device, the foreign one too,
    // but no "not added" entry for it. The main window is released before the progress view
    // closes.
    EXPECT_EQ(progress.events, (std::vector<std::string>{"open 5/3", "block", "total 3", "step connecting...",
                                                          "step connecting...", "step connecting...", "unblock",
                                                          "done, close"}));
    EXPECT_EQ(updateQuestions, 1);
    std::vector<int> added = adder.added;
    // Sorted because the order in which the scan finds devices is not fixed.
    std::sort(added.begin(), added.end());
    EXPECT_EQ(added, (std::vector<int>{11, 12, 13}));
    // Two entries only: the foreign device was refused before its connection was looked up.
    EXPECT_EQ(adder.tookOver, (std::vector<bool>{true, true}));
    EXPECT_EQ(run.ProbeCount(), 0u);

    // The handlers use the scan's connections: the devices were not connected twice, and the
    // probes that nobody took over were closed with their deletion.
    for (auto& handler : adder.handlers)
        EXPECT_EQ(handler->SendReadI32(1, 3, true), 0);
    std::unique_lock lock(adder.lock);
    // Both devices answering a read proves that the connections taken over really work, not just
    // that PickConnection reported success.
    ASSERT_TRUE(adder.changed.wait_for(lock, std::chrono::seconds(10), [&] { return adder.answeredSerials.size() == 2; }));
    lock.unlock();
    // One connection in total means that the handler went on with the probe's link instead of
    // opening a second one.
    EXPECT_EQ(firstDevice->Connections(), 1);
    EXPECT_EQ(secondDevice->Connections(), 1);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return silent.Open() == 0; }));
}

TEST(DeviceCreation, NothingFoundCompletesAtOnceWithoutQuestion)
{
    LoopbackBench bench;
    FakeAdder adder(bench.pool, bench.executor);
    FakeProgress progress;
    InlineGui gui;
    CountingSleeper sleeper;
    netscan::DeviceCreation creation(adder, progress, gui, sleeper);
    netscan::ScanResults results;
    int questions = 0;
    // Run works in the calling thread, so the events can be checked straight after it. "open" and
    // "block" are missing because they come from Start.
    creation.Run(results, {}, [&] { ++questions; });
    EXPECT_EQ(progress.events, (std::vector<std::string>{"total 0", "unblock", "done, close"}));
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(sleeper.slept, 0);
}

TEST(DeviceCreation, FoundDevicesOfATypeTheProgramCannotDriveAreReportedByName)
{
    LoopbackBench bench;
    FakeAdder adder(bench.pool, bench.executor);
    FakeProgress progress;
    InlineGui gui;
    CountingSleeper sleeper;
    netscan::DeviceCreation creation(adder, progress, gui, sleeper);
    netscan::ScanResults results;
    // The first has a type the fake accepts, the second is ours but above 126, and the third is
    // above 126 as well but foreign, which decides its outcome first.
    for (const auto& [name, type, kennung] : {std::tuple{"AMP-1", 110, 1}, std::tuple{"AMP-2", 4101, 1},
                                              std::tuple{"OTHER", 4102, 9}}) {
        device::DeviceInfo info;
        info.UserName = name;
        info.DevName = "NV-" + std::to_string(type);
        info.Type = type;
        info.Kennung = kennung;
        results.Found.push_back(info);
    }
    creation.Run(results, {}, {});
    // Another manufacturer's device is no device of ours; one of ours that the program cannot
    // drive is named.
    EXPECT_EQ(progress.events.back(), "not added: AMP-2 (NV-4101, type 4101)");
    EXPECT_EQ(std::count_if(progress.events.begin(), progress.events.end(),
                            [](const std::string& e) { return e.starts_with("not added"); }),
              1);
}

// The GUI thread never gets to the posted calls: it is closing the program.
class ClosingGui final : public device::GuiExecutor {
public:
    bool IsGuiThread() const override { return false; }
    // The function is dropped and only counted, so a worker waiting for its result would wait
    // until shutdown is announced.
    void Post(int, std::function<void()>) override { ++posted; }
    std::atomic<int> posted{0};
};

TEST(DeviceCreation, ClosingProgramEndsTheWorkerWithoutAddingOrWaiting)
{
    LoopbackBench bench;
    FakeAdder adder(bench.pool, bench.executor);
    FakeProgress progress;
    ClosingGui gui;
    CountingSleeper sleeper;
    comm::JobQueue queue;
    netscan::DeviceCreation creation(adder, progress, gui, sleeper);
    netscan::ScanResults results;
    results.Found.resize(2);
    int questions = 0;
    creation.Start(std::move(results), {"Sonvard3::CreateDeviceThread", true, true}, queue, [&] { ++questions; });
    // Makes sure that shutdown hits the worker in the middle of a GUI call and not before it has
    // started.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return gui.posted > 0; })); // the worker waits for the GUI

    // This has to come before the queue's shutdown: the worker is waiting for a GUI call that will
    // not run, and Shutdown waits for the worker.
    gui.BeginShutdown();
    queue.Shutdown(); // returns once the worker has ended
    EXPECT_TRUE(adder.added.empty());
    // Both devices remain pending, as neither add was carried out.
    EXPECT_EQ(creation.Pending(), 2);
    EXPECT_EQ(sleeper.slept, 0); // neither the step pauses nor the wait for the adds
    EXPECT_EQ(questions, 0);
    // These two events come from Start itself. What the worker posted never ran, so there is no
    // total, step or closing event.
    EXPECT_EQ(progress.events, (std::vector<std::string>{"open 0/2", "block"}));
}

} // namespace
