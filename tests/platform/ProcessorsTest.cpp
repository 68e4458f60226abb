#include "platform/Processors.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <thread>

namespace {

// A thread started on one processor, as a process started with that affinity, may use one.
TEST(ProcessorsTest, CountFollowsTheAffinityNotTheMachine)
{
    EXPECT_GE(platform::UsableProcessorCount(), 1);
    int onOne = 0;
    std::thread([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        sched_getaffinity(0, sizeof set, &set);
        int first = 0;
        while (!CPU_ISSET(first, &set))
            ++first;
        CPU_ZERO(&set);
        CPU_SET(first, &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        onOne = platform::UsableProcessorCount();
    }).join();
    EXPECT_EQ(onOne, 1);
}

} // namespace
