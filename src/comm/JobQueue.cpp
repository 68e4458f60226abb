#include "comm/JobQueue.h"

#include "comm/CommConstants.h"
#include "platform/ThreadName.h"

#include <chrono>

namespace comm {

JobQueue::JobQueue(int idleMs) : idleMs_(idleMs) {}

JobQueue::~JobQueue()
{
    std::unique_lock lock(lock_);
    // The worker runs the remaining jobs itself, so that they stay in order and never overlap.
    finished_.wait(lock, [this] { return outstanding_ <= 0; });
    quit_ = true;
    std::thread worker = std::move(worker_);
    lock.unlock();
    jobReady_.notify_all();
    if (worker.joinable())
        worker.join();
}

std::thread JobQueue::EnsureWorker()
{
    if (workerAlive_)
        return {};
    std::thread ended = std::move(worker_);
    workerAlive_ = true;
    worker_ = std::thread([this] { WorkerThread(); });
    return ended;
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
    std::thread ended = EnsureWorker();
    lock.unlock();
    jobReady_.notify_one();
    if (ended.joinable())
        ended.join();
}

bool JobQueue::HasWorker() const
{
    std::lock_guard guard(lock_);
    return workerAlive_;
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
    platform::SetCurrentThreadName("sv-jobs");
    std::unique_lock lock(lock_);
    for (;;) {
        jobReady_.wait_for(lock, std::chrono::milliseconds(idleMs_), [this] { return quit_ || !pending_.empty(); });
        if (pending_.empty()) {
            // Quit, or idle for long enough: the next job starts a new worker.
            workerAlive_ = false;
            return;
        }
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
