#include "comm/JobQueue.h"

#include "comm/CommConstants.h"

namespace comm {

JobQueue::JobQueue()
    : worker_([this] { WorkerThread(); })
{
}

JobQueue::~JobQueue()
{
    std::unique_lock lock(lock_);
    // The worker runs the remaining jobs itself, so that they stay in order and never overlap.
    finished_.wait(lock, [this] { return outstanding_ <= 0; });
    quit_ = true;
    lock.unlock();
    jobReady_.notify_all();
    worker_.join();
}

void JobQueue::Do(Job job)
{
    std::unique_lock lock(lock_);
    if (static_cast<int>(pending_.size()) > kJobQueueFloodLimit) {
        lock.unlock();
        job();
        return;
    }
    pending_.push_back(std::move(job));
    ++outstanding_;
    jobReady_.notify_one();
}

int JobQueue::Pending() const
{
    std::lock_guard guard(lock_);
    return static_cast<int>(pending_.size());
}

int JobQueue::CancelPending()
{
    std::deque<Job> dropped;
    {
        std::lock_guard guard(lock_);
        dropped.swap(pending_);
        outstanding_ -= static_cast<int>(dropped.size());
        if (outstanding_ <= 0)
            finished_.notify_all();
    }
    // The jobs' captures are released outside the lock.
    return static_cast<int>(dropped.size());
}

void JobQueue::WorkerThread()
{
    std::unique_lock lock(lock_);
    for (;;) {
        jobReady_.wait(lock, [this] { return quit_ || !pending_.empty(); });
        if (pending_.empty())
            return;
        Job job = std::move(pending_.front());
        pending_.pop_front();
        lock.unlock();
        job();
        job = nullptr;
        lock.lock();
        if (--outstanding_ <= 0)
            finished_.notify_all();
    }
}

} // namespace comm
