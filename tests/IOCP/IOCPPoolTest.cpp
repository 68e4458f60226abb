#include "IOCP/IOCPPool.h"

#include "base/Log.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

using iocp::IOCPOV;
using iocp::IOCPPool;

using testsupport::WaitUntil;

TEST(IOCPPoolTest, NegativeThreadCountIsRefusedWithAnErrorLineWhenTheMaskAllows)
{
    std::vector<std::string> lines;
    base::SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
    IOCPPool pool(2);
    EXPECT_EQ(pool.SetThreadCount(-1), -1);
    EXPECT_TRUE(lines.empty()); // the pool's mask starts at 0
    pool.log.SetMask(iocp::kIOStateErrorBit);
    EXPECT_EQ(pool.SetThreadCount(-1), -1);
    base::SetLogSink({});
    EXPECT_EQ(pool.ThreadCount(), 2);
    ASSERT_EQ(lines.size(), 1u);
    const std::string& line = lines[0];
    EXPECT_EQ(line.substr(6, 8), " -[ERR] ");
    EXPECT_NE(line.find("      IOCPPool::SetThreadCount: [IOCPPool.cpp:"), std::string::npos);
    EXPECT_NE(line.find(":]: \n\t\t\tCantset thread count to -1\n\r\n"), std::string::npos);
}

TEST(IOCPPoolTest, ReturnedNodeComesBackReset)
{
    IOCPPool pool(0);
    IOCPOV& node = pool.GetNode();
    EXPECT_EQ(node.operation, iocp::IOCPOpTaken);
    node.handle = 42;
    node.buffer.assign(100, 7);
    node.retries = 3;
    node.handler = [](IOCPOV&) {};
    pool.PutNode(node);
    EXPECT_EQ(node.operation, iocp::IOCPOpFree);
    IOCPOV& again = pool.GetNode();
    EXPECT_EQ(&again, &node);
    EXPECT_EQ(again.handle, -1);
    EXPECT_TRUE(again.buffer.empty());
    EXPECT_EQ(again.retries, 0);
    EXPECT_FALSE(again.handler);
    EXPECT_EQ(again.operation, iocp::IOCPOpTaken);
}

TEST(IOCPPoolTest, PostedCompletionWaitsForAWorkerAndReachesItsHandler)
{
    IOCPPool pool(0);
    std::atomic<int> handled{0};
    std::atomic<std::uint32_t> bytes{0};
    IOCPOV& node = pool.GetNode();
    node.operation = iocp::IOCPOpConnect;
    node.buffer.resize(3);
    node.handler = [&](IOCPOV& done) {
        bytes = done.bytes;
        ++handled;
    };
    ASSERT_EQ(pool.PostQueue(node), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(handled, 0);
    iocp::NodeList list;
    pool.LinkNode(node, list);
    EXPECT_EQ(pool.PendingCount(list), 1);
    pool.SetThreadCount(1);
    ASSERT_TRUE(WaitUntil([&] { return pool.PendingCount(list) == 0; }));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(bytes, 3u);
    EXPECT_TRUE(node.done);
    pool.FreeNodes(list);
}

// A completion that arrives for a node given back already (a late failure after a close) is
// dropped: the worker goes on, and the node stays free for reuse.
TEST(IOCPPoolTest, WorkerSurvivesCompletionsOfFreeNodesAndNodesAreReused)
{
    IOCPPool pool(1);
    // Both nodes are taken before the stray goes back: once its completions are done the pool
    // may hand the stray out again, so taking the second node later could return the stray.
    IOCPOV& stray = pool.GetNode();
    IOCPOV& node = pool.GetNode();
    ASSERT_NE(&stray, &node);
    pool.PutNode(stray);
    ASSERT_EQ(pool.PostQueue(stray), 0);
    ASSERT_EQ(pool.PostQueue(stray), 0);

    std::atomic<int> handled{0};
    node.operation = iocp::IOCPOpConnect;
    node.handler = [&](IOCPOV&) { ++handled; };
    ASSERT_EQ(pool.PostQueue(node), 0);
    ASSERT_TRUE(WaitUntil([&] { return handled == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return stray.inFlight == 0; }));
    EXPECT_EQ(stray.operation, iocp::IOCPOpFree);
    pool.PutNode(node);

    // Steady use recycles the two nodes there are.
    for (int i = 0; i < 50; ++i) {
        IOCPOV& again = pool.GetNode();
        EXPECT_TRUE(&again == &stray || &again == &node) << i;
        pool.PutNode(again);
    }
}

// A handler that throws loses its completion, logged; the one worker goes on with the next.
TEST(IOCPPoolTest, ThrowingHandlerLeavesTheWorkerRunning)
{
    std::vector<std::string> lines;
    std::mutex linesLock;
    base::SetLogSink([&](std::string_view line) {
        std::lock_guard lock(linesLock);
        lines.emplace_back(line);
    });
    const int level = base::GetLogLevel();
    base::SetLogLevel(base::LogWarning);
    IOCPPool pool(1);
    IOCPOV& throwing = pool.GetNode();
    IOCPOV& next = pool.GetNode();
    throwing.operation = iocp::IOCPOpConnect;
    throwing.handler = [](IOCPOV&) { throw std::bad_alloc(); };
    std::atomic<int> handled{0};
    next.operation = iocp::IOCPOpConnect;
    next.handler = [&](IOCPOV&) { ++handled; };
    iocp::NodeList list;
    pool.LinkNode(throwing, list);
    pool.LinkNode(next, list);
    ASSERT_EQ(pool.PostQueue(throwing), 0);
    ASSERT_EQ(pool.PostQueue(next), 0);
    ASSERT_TRUE(WaitUntil([&] { return handled == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return pool.PendingCount(list) == 0; }));
    pool.FreeNodes(list);
    base::SetLogSink({});
    base::SetLogLevel(level);
    std::lock_guard lock(linesLock);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("IOCPPool::RunThread: ERROR completion handler failed: std::bad_alloc"), std::string::npos)
        << lines[0];
}

// The threads of this process now, as the system lists them.
int ProcessThreads()
{
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                          std::filesystem::directory_iterator()));
}

// Each worker is a thread of the process while the pool lives, and none is left once it is gone.
// A joined thread leaves the system's list a moment after its join returns: that is waited for.
TEST(IOCPPoolTest, DestructionEndsEveryWorker)
{
    for (int threads : {0, 1, 4}) {
        SCOPED_TRACE(threads);
        const int before = ProcessThreads();
        {
            IOCPPool pool(threads);
            EXPECT_EQ(ProcessThreads(), before + threads);
        }
        EXPECT_TRUE(WaitUntil([&] { return ProcessThreads() == before; }, 30000))
            << ProcessThreads() - before << " threads left";
    }
}

} // namespace
