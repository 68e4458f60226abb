#include "base/WeakPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

struct Target : base::WeakTarget {
    int value = 5;
};

TEST(WeakPtrTest, BecomesNullWhenTheTargetDies)
{
    auto target = std::make_unique<Target>();
    base::WeakPtr<Target> pointer(target.get());
    base::WeakPtr<Target> copy = pointer;
    EXPECT_EQ(pointer.Get(), target.get());
    EXPECT_TRUE(copy.Is(target.get()));
    EXPECT_EQ(pointer.Pin()->value, 5);
    target.reset();
    EXPECT_FALSE(pointer);
    EXPECT_FALSE(copy);
    EXPECT_FALSE(copy.Pin());
    EXPECT_FALSE(base::WeakPtr<Target>().Pin());
}

TEST(WeakPtrTest, CopiedTargetHasItsOwnLife)
{
    auto first = std::make_unique<Target>();
    base::WeakPtr<Target> pointer(first.get());
    Target second(*first);
    base::WeakPtr<Target> toSecond(&second);
    first.reset();
    EXPECT_FALSE(pointer);
    EXPECT_TRUE(toSecond);
}

TEST(WeakPtrTest, RetireWaitsForPinsOfOtherThreads)
{
    auto target = std::make_unique<Target>();
    base::WeakPtr<Target> pointer(target.get());
    std::atomic<bool> pinned{false};
    std::atomic<bool> released{false};
    std::thread user([&] {
        auto pin = pointer.Pin();
        pinned = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pin->value = 6;
        released = true;
    });
    while (!pinned)
        std::this_thread::yield();
    target->Retire();
    EXPECT_TRUE(released);
    EXPECT_EQ(target->value, 6);
    EXPECT_FALSE(pointer.Pin());
    user.join();
}

TEST(WeakPtrTest, RetireInsideOwnPinDoesNotWaitForItself)
{
    auto target = std::make_unique<Target>();
    base::WeakPtr<Target> pointer(target.get());
    {
        auto pin = pointer.Pin();
        ASSERT_TRUE(pin);
        target.reset();
    }
    EXPECT_FALSE(pointer);
}

} // namespace
