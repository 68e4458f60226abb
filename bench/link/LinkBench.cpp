// Reads over the device link against simulated devices on loopback. The simulator runs in a
// child process, so that the figures show the cost of this side of the link only.
#include "IOCP/IOCPPool.h"
#include "comm/ComClass.h"
#include "comm/ThreadExecutor.h"
#include "sim/BuiltinObjects.h"
#include "sim/Simulator.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kFirstAddress = "127.0.6.1";
constexpr int kPort = 2101;
constexpr int kMaxDevices = 100;

using Clock = std::chrono::steady_clock;

// Runs kMaxDevices simulated devices in a child process for the life of the benchmark program.
class SimulatorProcess {
public:
    SimulatorProcess()
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        child_ = fork();
        if (child_ == 0) {
            close(ready[0]);
            sim::BuiltinObjects objects;
            sim::Simulator simulator(objects);
            std::string error;
            if (!simulator.AddDevices(kFirstAddress, kPort, 110, kMaxDevices, error)) {
                std::fprintf(stderr, "simulator: %s\n", error.c_str());
                _exit(1);
            }
            simulator.Start();
            [[maybe_unused]] auto written = write(ready[1], "r", 1);
            for (;;)
                pause();
        }
        close(ready[1]);
        char signal = 0;
        ok_ = read(ready[0], &signal, 1) == 1;
        close(ready[0]);
    }
    ~SimulatorProcess()
    {
        if (child_ > 0) {
            kill(child_, SIGTERM);
            waitpid(child_, nullptr, 0);
        }
    }
    bool IsRunning() const { return ok_; }

private:
    pid_t child_ = -1;
    bool ok_ = false;
};

std::string DeviceAddress(int index)
{
    return "127.0.6." + std::to_string(1 + index);
}

// N connections, each answering into one shared counter.
class Link {
public:
    explicit Link(int devices)
    {
        for (int i = 0; i < devices; ++i) {
            auto com = std::make_unique<comm::ComClass>(pool_, executor_);
            com->SetIntFunction([this](int, int, const std::vector<int>&) {
                {
                    std::lock_guard guard(lock_);
                    ++answers_;
                }
                changed_.notify_all();
            });
            if (com->Connect(0, DeviceAddress(i), kPort) != 0)
                return;
            coms_.push_back(std::move(com));
        }
        const auto end = Clock::now() + std::chrono::seconds(5);
        for (auto& com : coms_)
            while (com->GetState() != comm::ComConnected && Clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool IsUp(int devices) const
    {
        return static_cast<int>(coms_.size()) == devices
            && std::all_of(coms_.begin(), coms_.end(),
                           [](auto& com) { return com->GetState() == comm::ComConnected; });
    }
    // One read on every connection; waits for all answers.
    void ReadAll(bool now)
    {
        long target;
        {
            std::lock_guard guard(lock_);
            target = answers_ + static_cast<long>(coms_.size());
        }
        for (auto& com : coms_)
            com->SendReadI32(1, 1, now);
        std::unique_lock lock(lock_);
        changed_.wait(lock, [&] { return answers_ >= target; });
    }
    void ReadOne(std::size_t index) { coms_[index]->SendReadI32(1, 1, true); }
    long Answers()
    {
        std::lock_guard guard(lock_);
        return answers_;
    }
    std::size_t Size() const { return coms_.size(); }

private:
    iocp::IOCPPool pool_{4};
    comm::ThreadExecutor executor_;
    std::vector<std::unique_ptr<comm::ComClass>> coms_;
    std::mutex lock_;
    std::condition_variable changed_;
    long answers_ = 0;
};

SimulatorProcess& Simulator()
{
    static SimulatorProcess process;
    return process;
}

// N connected devices, or null with the benchmark skipped.
std::unique_ptr<Link> ConnectedLink(benchmark::State& state, int devices)
{
    if (!Simulator().IsRunning()) {
        state.SkipWithError("simulator not running");
        return nullptr;
    }
    auto link = std::make_unique<Link>(devices);
    if (!link->IsUp(devices)) {
        state.SkipWithError("devices not connected");
        return nullptr;
    }
    return link;
}

// Round trips of one read sent at once on each of N connections.
void BM_ReadRoundTrip(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    auto link = ConnectedLink(state, devices);
    if (!link)
        return;
    std::vector<double> roundTrips;
    for (auto _ : state) {
        const auto start = Clock::now();
        link->ReadAll(true);
        roundTrips.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(roundTrips.begin(), roundTrips.end());
    state.counters["median_round_trip_us"] = roundTrips[roundTrips.size() / 2];
    state.counters["reads_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * devices, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadRoundTrip)->Arg(1)->Arg(100)->UseRealTime();

// Process CPU spent while N devices each answer `rate` reads a second, in % of one core.
void BM_PolledDevicesCpu(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    const int rate = static_cast<int>(state.range(1));
    auto link = ConnectedLink(state, devices);
    if (!link)
        return;
    const auto period = std::chrono::microseconds(1000000 / rate);
    double cpuPercent = 0;
    for (auto _ : state) {
        timespec cpuStart{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
        const auto start = Clock::now();
        const long answersBefore = link->Answers();
        for (auto next = start; next < start + std::chrono::seconds(3); next += period) {
            std::this_thread::sleep_until(next);
            for (std::size_t i = 0; i < link->Size(); ++i)
                link->ReadOne(i);
        }
        timespec cpuEnd{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
        const double cpu = static_cast<double>(cpuEnd.tv_sec - cpuStart.tv_sec)
            + static_cast<double>(cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e9;
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        cpuPercent = 100.0 * cpu / wall;
        state.counters["answers"] = static_cast<double>(link->Answers() - answersBefore);
    }
    state.counters["cpu_percent_of_one_core"] = cpuPercent;
}
BENCHMARK(BM_PolledDevicesCpu)->Args({100, 10})->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
