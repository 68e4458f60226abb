#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace comm {

// Runs long operations off the owner's thread: jobs run one after another, first in first out, on
// the queue's own worker thread. When more than kJobQueueFloodLimit jobs are waiting, Do runs the
// new job in its caller instead. Destruction waits until every job queued before it has run;
// Shutdown ends the work early: an owner that goes calls it before anything its jobs use goes.
// Threading: Do and PostWork may be called from any thread, also from a job; jobs must not wait
// for later jobs of the same queue. The lock is never held while a job runs.
class JobQueue {
public:
    using Job = std::function<void()>;

    JobQueue();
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

    mutable std::mutex lock_;
    std::condition_variable jobReady_;
    std::condition_variable finished_;
    std::condition_variable stopping_;
    std::deque<Job> pending_;
    int outstanding_ = 0;
    bool quit_ = false;
    bool stopped_ = false; // Shutdown began: nothing new runs
    std::thread worker_;
};

} // namespace comm
