#include "base/WeakPtr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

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

// Pins nested deeper than a thread's record has slots fall back to counted pins; a retiring
// thread waits for those too, and never for its own.
TEST(WeakPtrTest, PinsBeyondTheRecordSlotsStillHoldTheTarget)
{
    constexpr int kDepth = base::ReaderRecord::kPinSlots + 4;
    auto target = std::make_unique<Target>();
    base::WeakPtr<Target> pointer(target.get());
    std::atomic<bool> pinned{false};
    // The pins still held once the one being released is gone: noted before each release, so
    // that it is 0 by the time the last release lets Retire return.
    std::atomic<int> held{kDepth};
    std::thread user([&] {
        std::vector<std::unique_ptr<base::WeakPin<Target>>> pins;
        for (int i = 0; i < kDepth; ++i)
            pins.push_back(std::make_unique<base::WeakPin<Target>>(pointer));
        pinned = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        while (!pins.empty()) {
            pins.back()->Get()->value = 7;
            held = static_cast<int>(pins.size()) - 1;
            pins.pop_back();
        }
    });
    while (!pinned)
        std::this_thread::yield();
    target->Retire();
    EXPECT_EQ(held, 0) << "Retire returned while pins still held the target";
    EXPECT_EQ(target->value, 7);
    user.join();

    auto own = std::make_unique<Target>();
    base::WeakPtr<Target> toOwn(own.get());
    std::vector<std::unique_ptr<base::WeakPin<Target>>> pins;
    for (int i = 0; i < kDepth; ++i)
        pins.push_back(std::make_unique<base::WeakPin<Target>>(toOwn));
    own->Retire(); // held by this thread only: returns at once
    EXPECT_FALSE(toOwn.Pin());
}

// A cursor holds each target until it pins the next one: retiring the target it has left does
// not wait, retiring the one it holds does.
TEST(WeakPtrTest, CursorHoldsOnlyTheTargetItPinnedLast)
{
    auto first = std::make_unique<Target>();
    auto second = std::make_unique<Target>();
    base::WeakPtr<Target> toFirst(first.get());
    base::WeakPtr<Target> toSecond(second.get());
    std::atomic<int> step{0};
    std::thread walker([&] {
        base::WeakPinCursor<Target> cursor;
        EXPECT_EQ(cursor.Pin(toFirst), first.get());
        EXPECT_EQ(cursor.Pin(toSecond), second.get());
        step = 1;
        while (step != 2)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        second->value = 8;
    });
    while (step != 1)
        std::this_thread::yield();
    first.reset(); // not held any more: no wait
    step = 2;
    second->Retire();
    EXPECT_EQ(second->value, 8);
    walker.join();
    EXPECT_EQ(base::WeakPinCursor<Target>().Pin(toFirst), nullptr);
}

} // namespace
