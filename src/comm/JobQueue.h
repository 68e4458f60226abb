#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace comm {

// Runs long operations off the owner's thread: jobs run one after another, first in first out, on
// the queue's own worker thread. When more than kJobQueueFloodLimit jobs are waiting, Do runs the
// new job in its caller instead. Destruction waits until every job queued before it has run.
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

private:
    void WorkerThread();

    mutable std::mutex lock_;
    std::condition_variable jobReady_;
    std::condition_variable finished_;
    std::deque<Job> pending_;
    int outstanding_ = 0;
    bool quit_ = false;
    std::thread worker_;
};

} // namespace comm
