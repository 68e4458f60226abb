#pragma once

// A small job pool: jobs run on up to `threads` threads of its own, in the order given as threads
// come free; Finish waits until every job given so far has ended. The destructor finishes too.
// Threading: Do and Finish from the owner's thread (a job may call Do as well).

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace base {

class CoWork {
public:
    explicit CoWork(int threads);
    ~CoWork();
    CoWork(const CoWork&) = delete;
    CoWork& operator=(const CoWork&) = delete;

    void Do(std::function<void()> job);
    void Finish();

private:
    void Work();

    const int threads_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> jobs_;
    int running_ = 0;
    int idle_ = 0;
    bool quit_ = false;
    std::vector<std::thread> workers_;
};

} // namespace base
