/*
 * Exercises the job queue's ordering, flood limit, idle end, cancelling and two ways of stopping.
 * Promises hold a job at a known point, so that the counts checked meanwhile do not depend on
 * timing. Destroying a queue runs what is still waiting, whereas Shutdown drops it; several tests
 * close a scope first and check the results afterwards for that reason.
 */
#include "comm/JobQueue.h"

#include "comm/CommConstants.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using comm::JobQueue;

TEST(JobQueueTest, RunsJobsInOrderOnItsOwnThread)
{
    std::mutex lock;
    std::vector<char> order;
    std::vector<std::thread::id> threads;
    {
        // The inner scope ends the queue, which waits for the three jobs, so the vectors are
        // complete when checked.
        JobQueue queue;
        for (char name : {'A', 'B', 'C'})
            queue.Do([&, name] {
                std::lock_guard guard(lock);
                order.push_back(name);
                threads.push_back(std::this_thread::get_id());
            });
    }
    EXPECT_EQ(order, (std::vector<char>{'A', 'B', 'C'}));
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_NE(threads[0], std::this_thread::get_id());
    EXPECT_EQ(threads[0], threads[2]);
}

TEST(JobQueueTest, FloodedQueueRunsTheNewJobInTheCaller)
{
    // Declared outside the queue's scope because the jobs use these objects until the queue has
    // ended.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> queuedRuns{0};
    std::thread::id inlineThread;
    {
        JobQueue queue;
        std::promise<void> started;
        queue.Do([&] {
            started.set_value();
            released.wait();
        });
        // Without this wait the blocking job might still be counted as pending, and the numbers
        // below would be off by one.
        started.get_future().wait();
        for (int i = 0; i <= comm::kJobQueueFloodLimit; ++i) // 129 pending
            queue.Do([&] { ++queuedRuns; });
        EXPECT_EQ(queue.Pending(), comm::kJobQueueFloodLimit + 1);
        // With 129 jobs waiting the limit is passed, so Do runs this one before it returns; the
        // plain thread id needs no lock.
        queue.Do([&] { inlineThread = std::this_thread::get_id(); });
        EXPECT_EQ(inlineThread, std::this_thread::get_id());
        EXPECT_EQ(queuedRuns, 0);
        // Must come before the scope closes, or the destructor would wait for a job that never
        // ends.
        release.set_value();
    }
    EXPECT_EQ(queuedRuns, comm::kJobQueueFloodLimit + 1);
}

TEST(JobQueueTest, DestructionRunsEveryPendingJobAndIdleQueueEndsAtOnce)
{
    std::atomic<int> runs{0};
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    const auto job = [&] {
        // A count above 1 means two jobs ran at once; the short sleep widens the window for
        // noticing it.
        if (++running > 1)
            overlapped = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++runs;
        --running;
    };
    {
        JobQueue queue;
        // Keeps the worker busy so that the ten jobs are still waiting when the destructor begins.
        queue.Do([] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); });
        for (int i = 0; i < 5; ++i)
            queue.PostWork(job).PostWork(job);
    }
    EXPECT_EQ(runs, 10);
    EXPECT_FALSE(overlapped); // pending jobs still run one after another while the queue dies

    // A queue whose worker waits for work ends at once, without sitting out its idle time (an
    // hour here); its end is waited for with a safety net far shorter than that.
    constexpr int kHourMs = 3600 * 1000;
    auto idle = std::make_unique<JobQueue>(kHourMs);
    std::promise<void> ran;
    idle->Do([&] { ran.set_value(); });
    ran.get_future().wait();
    ASSERT_TRUE(idle->HasWorker());
    // Runs on another thread so that a hanging destructor shows up as a timeout. The future still
    // waits for that thread when it goes out of scope.
    auto ended = std::async(std::launch::async, [&] { idle.reset(); });
    EXPECT_EQ(ended.wait_for(std::chrono::minutes(1)), std::future_status::ready) << "the idle worker was waited out";
}

TEST(JobQueueTest, JobsMayQueueFurtherJobs)
{
    std::atomic<int> runs{0};
    {
        JobQueue queue;
        queue.Do([&] {
            ++runs;
            // Accepted even if the destructor is already waiting, so both runs are counted.
            queue.Do([&] { ++runs; });
        });
    }
    EXPECT_EQ(runs, 2);
}

TEST(JobQueueTest, CancelDropsWaitingJobsAndTheRunningOneFinishes)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    std::atomic<int> ran{0};
    auto queue = std::make_unique<JobQueue>();
    queue->Do([&] {
        started.set_value();
        released.wait();
        ++ran;
    });
    // Adding 10 makes a job that escapes the cancel stand out from the 1 of the running job.
    for (int i = 0; i < 4; ++i)
        queue->Do([&] { ran += 10; });
    // Only once the first job has started are exactly four left to cancel.
    started.get_future().wait();
    EXPECT_EQ(queue->CancelPending(), 4);
    EXPECT_EQ(queue->Pending(), 0);
    release.set_value();
    queue.reset();
    EXPECT_EQ(ran.load(), 1);
}

TEST(JobQueueTest, AWorkerStartsWithAJobAndEndsWhenIdle)
{
    constexpr int kIdleMs = 50;
    std::atomic<int> runs{0};
    JobQueue queue(kIdleMs);
    EXPECT_FALSE(queue.HasWorker()) << "a queue without work holds no thread";
    for (int round = 0; round < 2; ++round) {
        // The job holds its worker until the test has looked: a test thread held up longer than
        // the idle time would otherwise find the worker already gone.
        std::promise<void> looked;
        std::promise<void> ran;
        queue.Do([&] {
            ++runs;
            looked.get_future().wait();
            ran.set_value();
        });
        EXPECT_TRUE(queue.HasWorker());
        looked.set_value();
        ran.get_future().wait();
        // Allows 2000 ms for an idle time of 50 ms, polled every 10 ms, so a slow machine does not
        // fail the test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(40 * kIdleMs);
        while (queue.HasWorker() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMs / 5));
        EXPECT_FALSE(queue.HasWorker()) << "round " << round;
    }
    EXPECT_EQ(runs, 2) << "the next job after an idle end starts a new worker";
}

} // namespace

namespace {

TEST(JobQueueTest, ShutdownWakesThePausedJobWaitsForItAndRefusesTheRest)
{
    JobQueue queue;
    std::promise<void> started;
    std::atomic<bool> pauseEndedEarly{false};
    std::atomic<bool> sawStopping{false};
    std::atomic<int> ran{0};
    queue.Do([&] {
        started.set_value();
        // Pause returns false when stopping cuts it short and true after its full time.
        pauseEndedEarly = !queue.Pause(60000);
        sawStopping = queue.IsStopping();
        queue.Do([&] { ++ran; }); // queued by the stopping job: refused
    });
    for (int i = 0; i < 3; ++i)
        queue.Do([&] { ++ran; });
    started.get_future().wait();

    // Called while the first job is pausing and three wait; those three must never run, so the
    // counter stays 0.
    queue.Shutdown();
    EXPECT_TRUE(pauseEndedEarly); // woken, not its minute over; Shutdown returned after the job ended
    EXPECT_TRUE(sawStopping);
    queue.Do([&] { ++ran; });
    EXPECT_EQ(queue.Pending(), 0);
    EXPECT_EQ(ran.load(), 0);
    EXPECT_FALSE(queue.Pause(60000)); // returns at once once stopped

    // A fresh queue is needed, because the first one stays stopped.
    JobQueue running;
    EXPECT_TRUE(running.Pause(1)); // a full pause
}

} // namespace
