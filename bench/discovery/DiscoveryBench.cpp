// Discovery costs: reading replies (goal: under 1 us; anchor: copying the reply's text),
// entering them into the ping list (goal: under 10 us in a list of 1000, so that 1000 devices
// answering every second cost under 1 % of a core; anchor: the same in a list of 50),
// what the idle discovery threads cost (goal: under 1 ms of CPU a second; anchor: one idle receive
// loop waiting on both sockets), and what an idle receive loop costs when it polls its two
// sockets with 10 ms waits compared with one wait on both.
#include "comm/DiscoveryProtocol.h"
#include "comm/PingList.h"
#include "comm/UDPSocket.h"
#include "comm/UdpDiscovery.h"
#include "platform/DatagramSocket.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace {

void BM_ParseDiscoveryReply(benchmark::State& state)
{
    const std::string replies[] = {"#DEVINFO_AMP-4_001A2B0C04FF_5", "#DEVINF2_OTHER_001A2B0C04FF_120_2",
                                   "*DEBUG_text", "#GET_DEVINFO"};
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(comm::ParseDiscoveryReply(replies[i++ % 4], 2, comm::DiscoveryReader::MainWindow));
}
BENCHMARK(BM_ParseDiscoveryReply);

// Anchor: a copy of each reply's text.
void BM_CopyReplyText(benchmark::State& state)
{
    const std::string replies[] = {"#DEVINFO_AMP-4_001A2B0C04FF_5", "#DEVINF2_OTHER_001A2B0C04FF_120_2",
                                   "*DEBUG_text", "#GET_DEVINFO"};
    size_t i = 0;
    for (auto _ : state) {
        std::string copy = replies[i++ % 4];
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_CopyReplyText);

void BM_PingListRefresh(benchmark::State& state)
{
    comm::PingList list(15000, comm::kMaxPingListEntries);
    std::vector<comm::PingListEntry> entries(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].mac = std::to_string(100000000000 + i);
        entries[i].ip = "10.0.0.1";
        list.Update(entries[i]);
    }
    size_t i = 0;
    for (auto _ : state)
        list.Update(entries[i++ % entries.size()]);
}
BENCHMARK(BM_PingListRefresh)->Arg(50)->Arg(1000);

struct ThreadUsage {
    double cpuUs;
    long wakeups;
};

ThreadUsage threadUsage()
{
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {cpu.tv_sec * 1e6 + cpu.tv_nsec / 1e3, usage.ru_nvcsw};
}

// One idle second of a receive loop; with alternate, two sockets each waited on for 10 ms in
// turn, otherwise one wait on both until the next once-a-second chore.
void idleSecond(benchmark::State& state, bool alternate)
{
    comm::UDPSocket first;
    comm::UDPSocket second;
    first.Open(0, "127.0.0.1");
    second.Open(0, "127.0.0.1");
    for (auto _ : state) {
        const ThreadUsage before = threadUsage();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        comm::UdpRequest request;
        while (std::chrono::steady_clock::now() < end) {
            if (alternate) {
                first.Receive(request, 10);
                second.Receive(request, 10);
            } else {
                platform::WaitReadable({first.Handle(), second.Handle()}, 1000);
            }
        }
        const ThreadUsage after = threadUsage();
        state.counters["cpu_us_per_s"] = after.cpuUs - before.cpuUs;
        state.counters["wakeups_per_s"] = static_cast<double>(after.wakeups - before.wakeups);
    }
}

// Voluntary context switches and CPU time of the discovery threads (named "sv-udp-...").
ThreadUsage discoveryThreadUsage()
{
    ThreadUsage usage{0, 0};
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return usage;
    while (dirent* entry = readdir(dir)) {
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        std::ifstream comm(task + "/comm");
        std::string name;
        if (!std::getline(comm, name) || name.rfind("sv-udp-", 0) != 0)
            continue;
        std::ifstream status(task + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                usage.wakeups += std::stol(line.substr(24));
        std::ifstream schedstat(task + "/schedstat");
        long long runNs = 0;
        if (schedstat >> runNs)
            usage.cpuUs += static_cast<double>(runNs) / 1000.0;
    }
    closedir(dir);
    return usage;
}

class IdleHost final : public comm::DiscoveryHost {
public:
    bool IsIpInUse(const std::string&, bool) override { return false; }
    void ScheduleNotifyDelivery(std::chrono::milliseconds) override {}
    bool AreDevicesAvailable() override { return true; }
    void BroadcastNotify(uint32_t, uint32_t) override {}
};

// Two idle seconds of the receive and send threads of discovery with the program's periods,
// stopped before their first request is due (and sending only on loopback in any case).
void BM_IdleDiscoveryThreads(benchmark::State& state)
{
    constexpr int kBenchManufacturer = 57;
    for (auto _ : state) {
        IdleHost host;
        comm::UdpDiscovery discovery(host, kBenchManufacturer);
        discovery.SetLoopbackOnly(true);
        discovery.Start();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const ThreadUsage before = discoveryThreadUsage();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const ThreadUsage after = discoveryThreadUsage();
        discovery.Stop();
        state.counters["cpu_us_per_s"] = (after.cpuUs - before.cpuUs) / 2;
        state.counters["wakeups_per_s"] = static_cast<double>(after.wakeups - before.wakeups) / 2;
    }
}
BENCHMARK(BM_IdleDiscoveryThreads)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_IdleReceiveLoopPolling10ms(benchmark::State& state) { idleSecond(state, true); }
void BM_IdleReceiveLoopWaitingOnBoth(benchmark::State& state) { idleSecond(state, false); }
BENCHMARK(BM_IdleReceiveLoopPolling10ms)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleReceiveLoopWaitingOnBoth)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunAndPrint(argc, argv, [](const benchsupport::RatioReporter& reporter) {
        reporter.PrintAgainst("discovery reply read", "BM_ParseDiscoveryReply", "BM_CopyReplyText", 1000, "ns");
        reporter.PrintAgainst("ping list refresh, 1000 entries", "BM_PingListRefresh/1000", "BM_PingListRefresh/50",
                              10000, "ns");
        benchsupport::PrintFigure("idle discovery threads, CPU",
                                  reporter.Counter("BM_IdleDiscoveryThreads", "cpu_us_per_s"), "us a second",
                                  "under 1000 us a second", "one receive loop waiting on both sockets",
                                  reporter.Counter("BM_IdleReceiveLoopWaitingOnBoth", "cpu_us_per_s"));
    });
}
