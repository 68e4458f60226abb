#include "IOCP/Timer.h"

#include "platform/TickCount.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>

namespace {

// A timer sleeping towards a far entry wakes for one added later that is due sooner, and runs
// neither before its time.
TEST(TimerTest, AnEarlierEntryWakesTheSleepingTimerAndRunsWhenDue)
{
    iocp::Timer& timer = iocp::Timer::Get();
    const int owner = 0;
    bool farRan = false;
    timer.Add(60000, [&farRan] { farRan = true; }, &owner);
    for (const int ms : {40, 5}) {
        std::promise<std::uint32_t> ranAt;
        const std::uint32_t added = platform::TickCount();
        timer.Add(ms, [&ranAt] { ranAt.set_value(platform::TickCount()); }, &owner);
        std::future<std::uint32_t> ran = ranAt.get_future();
        ASSERT_EQ(ran.wait_for(std::chrono::seconds(5)), std::future_status::ready) << ms;
        EXPECT_GE(platform::TickDiff(ran.get(), added), ms);
    }
    timer.RemoveAndWait(&owner);
    EXPECT_FALSE(farRan);
}

} // namespace
