/*
 * Runs queued jobs on threads that Do starts on demand, with one mutex and one condition variable
 * shared by workers, Do and Finish.
 */
#include "base/CoWork.h"

#include <algorithm>

namespace base {

CoWork::CoWork(int threads) : threads_(std::max(threads, 1)) {}

CoWork::~CoWork()
{
    Finish();
    {
        std::lock_guard guard(lock_);
        quit_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_)
        worker.join();
}

void CoWork::Do(std::function<void()> job)
{
    std::lock_guard guard(lock_);
    jobs_.push_back(std::move(job));
    // Jobs and idle workers are compared, so with 1 idle worker and 2 queued jobs another thread
    // starts, up to threads_.
    if (static_cast<int>(jobs_.size()) > idle_ && static_cast<int>(workers_.size()) < threads_)
        workers_.emplace_back([this] { Work(); });
    changed_.notify_all();
}

void CoWork::Finish()
{
    std::unique_lock lock(lock_);
    changed_.wait(lock, [this] { return jobs_.empty() && running_ == 0; });
}

void CoWork::Work()
{
    std::unique_lock lock(lock_);
    for (;;) {
        ++idle_;
        changed_.wait(lock, [this] { return quit_ || !jobs_.empty(); });
        --idle_;
        if (jobs_.empty())
            return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        ++running_;
        lock.unlock();
        job();
        lock.lock();
        --running_;
        // Finish waits on the same variable and needs this wake-up to see running_ reach 0.
        changed_.notify_all();
    }
}

} // namespace base
