#pragma once

#include "comm/Executor.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace comm {

// An Executor with its own thread, for tools and tests that have no GUI thread. Functions run
// one at a time, in due order. The destructor drops what has not run yet and joins the thread.
class ThreadExecutor final : public Executor {
public:
    ThreadExecutor();
    ~ThreadExecutor() override;

    void Post(int delayMs, std::function<void()> function) override;

private:
    struct Item {
        std::chrono::steady_clock::time_point due;
        std::uint64_t order;
        std::function<void()> function;
    };

    void Run(std::stop_token stop);

    std::mutex lock_;
    std::condition_variable_any changed_;
    std::vector<Item> items_;
    std::uint64_t nextOrder_ = 0;
    std::jthread thread_;
};

} // namespace comm
