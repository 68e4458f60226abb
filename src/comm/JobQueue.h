#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "comm/CommConstants.h"

namespace comm {

// Runs long operations off the owner's thread: jobs run one after another, first in first out, on
// the queue's own worker thread. The worker starts with the first job and ends when it found no
// job for idleMs, so a system of many devices holds no threads for queues that have nothing to
// do. When more than kJobQueueFloodLimit jobs are waiting, Do runs the new job in its caller
// instead. Destruction waits until every job queued before it has run; Shutdown ends the work
// early: an owner that goes calls it before anything its jobs use goes.
// Threading: Do and PostWork may be called from any thread, also from a job; jobs must not wait
// for later jobs of the same queue. The lock is never held while a job runs.
class JobQueue {
public:
    using Job = std::function<void()>;

    explicit JobQueue(int idleMs = kJobQueueIdleMs);
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    void Do(Job job);
    JobQueue& PostWork(Job job)
    {
        Do(std::move(job));
        return *this;
    }

    int Pending() const;
    // Whether a worker thread exists (running a job or waiting for one).
    bool HasWorker() const;
    // Drops the jobs that have not started (the running one finishes); returns how many.
    int CancelPending();

    // Drops the waiting jobs and refuses later ones, tells the running job to stop (IsStopping,
    // Pause) and waits until it has ended; a long wait is logged. Never from a job of this queue.
    void Shutdown();
    bool IsStopping() const;
    // Sleeps ms on the calling job's thread; ends early, with false, once the queue stops.
    bool Pause(int ms);

private:
    void WorkerThread();
    // Under the lock: makes sure a worker will take the pending jobs; returns a worker that has
    // ended, for the caller to join outside the lock.
    std::thread EnsureWorker();

    const int idleMs_;
    mutable std::mutex lock_;
    std::condition_variable jobReady_;
    std::condition_variable finished_;
    std::condition_variable stopping_;
    std::deque<Job> pending_;
    int outstanding_ = 0;
    bool quit_ = false;
    bool workerAlive_ = false; // under lock_: worker_ runs and will look at pending_ again
    bool stopped_ = false;     // Shutdown began: nothing new runs
    std::thread worker_;
};

} // namespace comm
