#pragma once

// Many device handlers of one program against the forked simulator: the time until all are
// online, and the program's CPU while the devices stream and the live-data timer ticks. A
// benchmark derives its program from HandlerFleet and adds ConnectAll (bool ConnectAll(): adds
// and connects every handler, sets firstConnect, returns once all are online).

#include "DeviceFakes.h"
#include "ForkedSimulator.h"
#include "device/CDeviceHandler.h"
#include "model/CDispatchBase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace benchsupport {

class HandlerFleet {
public:
    explicit HandlerFleet(int ioThreads) : app(ioThreads) {}
    HandlerFleet(const HandlerFleet&) = delete;
    HandlerFleet& operator=(const HandlerFleet&) = delete;
    // Disconnects every handler and lets the links close before the handlers go.
    ~HandlerFleet();

    // The main window's live-data tick: PopulateLiveData of every handler.
    void LiveTick();
    // Runs the GUI queue until every handler satisfies done, or timeoutMs passed.
    bool RunUntilAll(const std::function<bool(const device::CDeviceHandler&)>& done, int timeoutMs);

    fakes::FakeApp app;
    model::CDispatchBase hub;
    std::vector<std::unique_ptr<device::CDeviceHandler>> handlers;
    std::chrono::steady_clock::time_point firstConnect = std::chrono::steady_clock::now();
};

// Per iteration a fresh program connects all; the time from its first connect until all are
// online.
template <typename Program>
void MeasureAllOnline(benchmark::State& state)
{
    for (auto _ : state) {
        Program program;
        if (!CheckOnline(state, program.ConnectAll()))
            return;
        const auto online = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(online - program.firstConnect).count());
    }
}

// All online, then the streaming measurement of ticks live-data ticks.
template <typename Program>
void MeasureFleetStreaming(benchmark::State& state, const ForkedSimulator& simulator, int ticks, int tickMs)
{
    Program program;
    if (!CheckOnline(state, program.ConnectAll()))
        return;
    MeasureStreaming(state, simulator, program.app.gui, ticks, tickMs, [&] { program.LiveTick(); });
}

} // namespace benchsupport
