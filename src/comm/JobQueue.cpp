/*
 * Runs queued jobs one at a time on a worker thread that is started on demand and ends when idle.
 * Do appends a job and wakes the worker, which takes it under the lock and runs it unlocked. One
 * mutex guards the queue, the flags and outstanding_, the number of waiting jobs plus the one the
 * worker is running. Shutdown and the destructor wait for that count to reach 0.
 */
#include "comm/JobQueue.h"

#include "base/Log.h"
#include "base/LongWait.h"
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
    // The worker needs the lock to see quit_ and leave its loop, so joining it before this unlock
    // would deadlock.
    lock.unlock();
    jobReady_.notify_all();
    if (worker.joinable())
        worker.join();
}

std::thread JobQueue::EnsureWorker()
{
    if (workerAlive_)
        return {};
    // A worker that went idle has left its loop, but its std::thread is still joinable, and
    // assigning over a joinable thread terminates the program. It is moved out here so that Do can
    // join it after unlocking.
    std::thread ended = std::move(worker_);
    workerAlive_ = true;
    worker_ = std::thread([this] { WorkerThread(); });
    return ended;
}

void JobQueue::Do(Job job)
{
    std::unique_lock lock(lock_);
    if (stopped_) {
        lock.unlock();
        SV_LOG(base::LogNote, "JobQueue::Do: the queue has stopped, a job is dropped");
        return;
    }
    // A job run here is not counted in outstanding_ and may overlap the worker's job or overtake
    // waiting ones.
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
        // With one job running and three waiting, the count is 4; dropping three leaves 1, which
        // the worker takes to 0 when its job ends.
        outstanding_ -= static_cast<int>(dropped.size());
        if (outstanding_ <= 0)
            finished_.notify_all();
    }
    // The jobs' captures are released outside the lock.
    return static_cast<int>(dropped.size());
}

void JobQueue::Shutdown()
{
    std::deque<Job> dropped;
    std::unique_lock lock(lock_);
    stopped_ = true;
    dropped.swap(pending_);
    outstanding_ -= static_cast<int>(dropped.size());
    stopping_.notify_all();
    // The calling job is itself still counted in outstanding_, so waiting for 0 here would never
    // end.
    if (std::this_thread::get_id() == worker_.get_id()) {
        SV_LOG(base::LogWarning, "JobQueue::Shutdown: called from its own job, which is not waited for");
        return;
    }
    base::WaitReportingLong(finished_, lock, [this] { return outstanding_ <= 0; },
                            [] { SV_LOG(base::LogWarning, "JobQueue::Shutdown: waiting for the running job to end"); });
    lock.unlock();
    // The dropped jobs' captures are released outside the lock.
}

bool JobQueue::IsStopping() const
{
    std::lock_guard guard(lock_);
    return stopped_;
}

bool JobQueue::Pause(int ms)
{
    std::unique_lock lock(lock_);
    return !stopping_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopped_; });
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
        // Destroys the job's captures outside the lock and before the job counts as finished, so a
        // waiter released by the count knows they are gone.
        job = nullptr;
        lock.lock();
        if (--outstanding_ <= 0)
            finished_.notify_all();
    }
}

} // namespace comm
