#pragma once

// Simulated devices in a child process, so that the CPU a benchmark measures is the program's
// alone; and the streaming measurement the handler benchmarks share.

#include <benchmark/benchmark.h>

#include <functional>
#include <sys/types.h>
#include <vector>

namespace fakes {
class QueueGui;
}

namespace benchsupport {

class ForkedSimulator {
public:
    // The child's body: it writes one int port per device to portsOut, then takes command bytes
    // from commandsIn until the pipe closes, and must not return.
    using Body = std::function<void(int portsOut, int commandsIn)>;

    ForkedSimulator() = default;
    ForkedSimulator(const ForkedSimulator&) = delete;
    ForkedSimulator& operator=(const ForkedSimulator&) = delete;
    ~ForkedSimulator() { Stop(); }

    // Starts the child and reads the ports of its devices; false when any is missing.
    bool Start(int devices, const Body& body);
    // Ends the child: closes its command pipe and waits for it.
    void Stop();
    void Send(char command) const;
    int Port(int index) const { return ports_.at(size_t(index)); }

private:
    pid_t pid_ = -1;
    int commands_ = -1;
    std::vector<int> ports_;
};

// CPU seconds of this process so far.
double ProcessCpuSeconds();

// Lets the child stream with command 's', then runs ticks live-data ticks of tickMs each on the
// GUI queue and reports the program's CPU share ("cpu_percent") and the time of one tick
// ("tick_ms"); command 'x' stops the stream.
void MeasureStreaming(benchmark::State& state, const ForkedSimulator& simulator, fakes::QueueGui& gui, int ticks,
                      int tickMs, const std::function<void()>& tick);

// The main of a handler benchmark: starts the simulator child, runs the benchmarks, ends it.
int RunBenchmarks(int argc, char** argv, ForkedSimulator& simulator, int devices, const ForkedSimulator::Body& body);

// Reports a failed connect of all devices; true when they all came online.
inline bool CheckOnline(benchmark::State& state, bool online)
{
    if (!online)
        state.SkipWithError("not all devices came online");
    return online;
}

} // namespace benchsupport
