/*
 * Checks that the lock can be taken again by its holder and excludes other threads, first by
 * trying it from short-lived threads, then by counting under contention.
 */
#include "base/ShortLock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(ShortLockTest, HolderMayTakeItAgainOthersWaitUntilTheLastRelease)
{
    base::ShortLock lock;
    lock.lock();
    EXPECT_TRUE(lock.try_lock());
    bool otherGot = true;
    std::thread([&] { otherGot = lock.try_lock(); }).join();
    EXPECT_FALSE(otherGot);
    // This gives back one of two holds, so the other thread still has to fail.
    lock.unlock();
    std::thread([&] { otherGot = lock.try_lock(); }).join();
    EXPECT_FALSE(otherGot);
    lock.unlock();
    std::thread([&] {
        otherGot = lock.try_lock();
        if (otherGot)
            lock.unlock();
    }).join();
    EXPECT_TRUE(otherGot);
}

TEST(ShortLockTest, ContendedHoldersExcludeEachOther)
{
    base::ShortLock lock;
    long counter = 0;
    std::vector<std::thread> threads;
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                std::lock_guard outer(lock);
                std::lock_guard inner(lock);
                // The counter is a plain long, guarded by the lock alone; lost updates would leave
                // the total below 80000.
                ++counter;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, long(kThreads) * kRounds);
}

} // namespace
