#pragma once

// A handler of a product family on a simulated device, run at a quarter of the program's time (a
// keep-alive each 250 ms, a bound of 2 s, a live-data tick each 25 ms) or at the program's own.

#include "ModelSimSupport.h"

#include <chrono>
#include <functional>
#include <memory>

namespace quarterlink {

using Clock = std::chrono::steady_clock;

constexpr int kQuarter = 4;
constexpr int kTickMs = 100 / kQuarter;

iocp::LinkTiming QuarterTiming();
inline int QuarterMs(int programMs) { return programMs / kQuarter; }
// The bound of the quarter timing.
std::chrono::milliseconds QuarterBound();

// One tick of the live cycle.
void Tick(modeltests::FamilyOnSim& on);
// Ticks until `done` holds or `limit` passes; whether it held.
bool TickUntil(modeltests::FamilyOnSim& on, const std::function<bool()>& done, Clock::duration limit);
// A device of a family on a link of the quarter timing (or the program's own), loaded and online.
std::unique_ptr<modeltests::FamilyOnSim> OnlineDevice(int type, const std::string& address, bool watched,
                                                      bool quarter = true);

} // namespace quarterlink
