/*
 * Runs a caller's body in a forked child joined to this process by two pipes, one bringing port
 * numbers back and one carrying command bytes out. Start must come before Send, and Stop ends the
 * child by closing the command pipe, so the body has to leave when its read meets the end of the
 * pipe.
 */
#include "ForkedSimulator.h"

#include "DeviceFakes.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace benchsupport {

bool ForkedSimulator::Start(int devices, const Body& body)
{
    int ports[2];
    int commands[2];
    if (pipe(ports) != 0)
        return false;
    if (pipe(commands) != 0) {
        close(ports[0]);
        close(ports[1]);
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(ports[0]);
        // If the child kept this write end, its own read would never see the pipe close and Stop
        // would wait for ever.
        close(commands[1]);
        body(ports[1], commands[0]);
        _exit(0);
    }
    // With the parent's copy closed, a child that dies early ends the read below instead of
    // blocking it.
    close(ports[1]);
    close(commands[0]);
    pid_ = pid;
    commands_ = commands[1];
    for (int i = 0; i < devices; ++i) {
        int port = -1;
        if (read(ports[0], &port, sizeof port) != sizeof port || port <= 0) {
            close(ports[0]);
            return false;
        }
        ports_.push_back(port);
    }
    close(ports[0]);
    return pid > 0;
}

void ForkedSimulator::Stop()
{
    if (commands_ >= 0)
        close(commands_);
    commands_ = -1;
    if (pid_ > 0)
        waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void ForkedSimulator::Send(char command) const
{
    [[maybe_unused]] const auto written = write(commands_, &command, 1);
}

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void MeasureStreaming(benchmark::State& state, const ForkedSimulator& simulator, fakes::QueueGui& gui, int ticks,
                      int tickMs, const std::function<void()>& tick)
{
    using Clock = std::chrono::steady_clock;
    simulator.Send('s');
    // Half a second of queue time passes before timing begins.
    gui.RunFor(500);
    double cpu = 0;
    double wall = 0;
    double tickSeconds = 0;
    for (auto _ : state) {
        const double cpuStart = ProcessCpuSeconds();
        const auto wallStart = Clock::now();
        for (int t = 0; t < ticks; ++t) {
            const auto tickStart = Clock::now();
            tick();
            tickSeconds += std::chrono::duration<double>(Clock::now() - tickStart).count();
            gui.RunFor(tickMs);
        }
        cpu += ProcessCpuSeconds() - cpuStart;
        wall += std::chrono::duration<double>(Clock::now() - wallStart).count();
    }
    simulator.Send('x');
    // 0.3 s of CPU over 2 s of wall time gives 15; several busy threads can pass 100.
    state.counters["cpu_percent"] = wall > 0 ? 100.0 * cpu / wall : 0;
    state.counters["tick_ms"] = 1000.0 * tickSeconds / double(ticks) / double(state.iterations());
}

int RunBenchmarks(int argc, char** argv, ForkedSimulator& simulator, int devices, const ForkedSimulator::Body& body)
{
    // A command sent to a dead child then fails in write instead of killing the benchmark.
    std::signal(SIGPIPE, SIG_IGN);
    if (!simulator.Start(devices, body)) {
        std::fprintf(stderr, "cannot start the simulated devices\n");
        simulator.Stop();
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    simulator.Stop();
    return 0;
}

} // namespace benchsupport
