/*
 * Keeps a timed function queue that other threads may fill and the test drains, and answers two
 * requests of the fake main window. Items lie unsorted under one mutex, each with a due time and a
 * running order number. The runners move one function out under the lock and call it after the
 * lock is released, so a posted function can itself post without a deadlock.
 */
#include "DeviceFakes.h"

#include <algorithm>

namespace fakes {

void QueueGui::Post(int delayMs, std::function<void()> function)
{
    {
        std::lock_guard guard(lock_);
        items_.push_back({std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs), nextOrder_++,
                          std::move(function)});
    }
    posted_.notify_all();
}

int QueueGui::RunDue()
{
    int ran = 0;
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard guard(lock_);
            const auto now = std::chrono::steady_clock::now();
            auto due = items_.end();
            // Among due items the lowest order wins, not the earliest due time: a function posted
            // first with 20 ms runs before one posted second with 0 ms once both are due.
            for (auto it = items_.begin(); it != items_.end(); ++it)
                if (it->due <= now && (due == items_.end() || it->order < due->order))
                    due = it;
            if (due == items_.end())
                return ran;
            next = std::move(due->function);
            items_.erase(due);
        }
        next();
        ++ran;
    }
}

bool QueueGui::RunUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        RunDue();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::unique_lock guard(lock_);
        // The wait is cut at 5 ms because neither a delayed item coming due nor a change that
        // done() looks at has to signal posted_.
        posted_.wait_for(guard, std::chrono::milliseconds(5));
    }
}

void QueueGui::RunFor(int ms)
{
    // Sleeps until the next item is due or posted, as an event loop does (the benchmarks measure
    // the program's CPU across these waits).
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        RunDue();
        std::unique_lock guard(lock_);
        auto wake = end;
        for (const Item& item : items_)
            wake = std::min(wake, item.due);
        if (std::chrono::steady_clock::now() >= end)
            return;
        const uint64_t posted = nextOrder_;
        // A post made between RunDue and the lock is already counted in wake. A later one changes
        // nextOrder_, which ends the wait early so that wake is worked out again.
        posted_.wait_until(guard, wake, [&] { return nextOrder_ != posted; });
    }
}

bool QueueGui::RunNext()
{
    std::function<void()> next;
    {
        std::lock_guard guard(lock_);
        const auto first = std::min_element(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (first == items_.end())
            return false;
        next = std::move(first->function);
        items_.erase(first);
    }
    next();
    return true;
}

int QueueGui::Waiting()
{
    std::lock_guard guard(lock_);
    return static_cast<int>(items_.size());
}

int FakeApp::FindTreeRow(int devid) const
{
    const auto found = rowOfDevice.find(devid);
    return found == rowOfDevice.end() ? -1 : found->second;
}

std::unique_ptr<device::DeviceTileView> FakeApp::CreateDeviceTile(device::CDeviceHandler&)
{
    auto tile = std::make_unique<FakeTile>();
    // The caller owns the tile; lastTile is a plain pointer that is good only as long as the
    // caller keeps the tile.
    lastTile = tile.get();
    return tile;
}

} // namespace fakes
