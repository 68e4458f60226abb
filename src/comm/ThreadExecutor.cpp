/*
 * Runs posted functions on a thread of its own. Post stamps each function with a due time, counted
 * from the call, and a rising number, and Run takes out the item that is due first. The function
 * runs without the lock, so it may itself call Post.
 */
#include "comm/ThreadExecutor.h"

#include <algorithm>

namespace comm {

// thread_ is the last member, so the lock and the list already exist when Run starts.
ThreadExecutor::ThreadExecutor()
    : thread_([this](std::stop_token stop) { Run(stop); })
{
}

ThreadExecutor::~ThreadExecutor()
{
    thread_.request_stop();
    thread_.join();
}

void ThreadExecutor::Post(int delayMs, std::function<void()> function)
{
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    {
        std::lock_guard guard(lock_);
        items_.push_back({due, nextOrder_++, std::move(function)});
    }
    changed_.notify_all();
}

void ThreadExecutor::Run(std::stop_token stop)
{
    std::unique_lock lock(lock_);
    while (!stop.stop_requested()) {
        if (items_.empty()) {
            changed_.wait(lock, stop, [this] { return !items_.empty(); });
            continue;
        }
        auto next = std::min_element(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
            // Equal due times fall back to the order of posting.
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next->due > std::chrono::steady_clock::now()) {
            const auto due = next->due;
            changed_.wait_until(lock, stop, due, [] { return false; });
            continue;
        }
        std::function<void()> function = std::move(next->function);
        items_.erase(next);
        lock.unlock();
        function();
        function = nullptr;
        lock.lock();
    }
}

} // namespace comm
