/*
 * Runs a simulated device's handler through live-cycle ticks in real time, from connecting and
 * loading to online, with link times cut to a quarter.
 */
#include "QuarterLink.h"

#include <gtest/gtest.h>

namespace quarterlink {

iocp::LinkTiming QuarterTiming()
{
    iocp::LinkTiming timing;
    timing.flushDelayMs = iocp::kFlushDelayMs / kQuarter;
    timing.keepAliveIntervalMs = iocp::kKeepAliveIntervalMs / kQuarter;
    // A count, not a time, so it stays undivided; the shorter interval alone shortens the bound.
    timing.maxUnansweredKeepAlives = iocp::kMaxUnansweredKeepAlives;
    return timing;
}

std::chrono::milliseconds QuarterBound() { return modeltests::AnswerBound(QuarterTiming()); }

void Tick(modeltests::FamilyOnSim& on)
{
    // Taken before the work, so the work counts towards the tick's 25 ms.
    const auto next = Clock::now() + std::chrono::milliseconds(kTickMs);
    on.handler->PopulateLiveData();
    on.app.gui.RunDue();
    while (Clock::now() < next)
        on.app.gui.RunUntil([] { return false; }, 2);
}

bool TickUntil(modeltests::FamilyOnSim& on, const std::function<bool()>& done, Clock::duration limit)
{
    const auto end = Clock::now() + limit;
    while (!done()) {
        // Checked after `done`, so a condition met during the last tick still counts.
        if (Clock::now() > end)
            return false;
        Tick(on);
    }
    return true;
}

std::unique_ptr<modeltests::FamilyOnSim> OnlineDevice(int type, const std::string& address, bool watched, bool quarter)
{
    auto on = std::make_unique<modeltests::FamilyOnSim>(type, address);
    on->settings.watched = watched;
    if (quarter)
        on->handler->Connection().SetLinkTiming(QuarterTiming());
    // A failed expectation does not stop here: the caller still gets the device, perhaps not
    // online.
    EXPECT_TRUE(on->ConnectAndLoad());
    EXPECT_TRUE(TickUntil(*on, [&] { return on->Online(); }, std::chrono::seconds(10)));
    return on;
}

} // namespace quarterlink
