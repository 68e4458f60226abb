#pragma once

#include "IOCP/IOCPOV.h"
#include "IOCP/IOState.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {
class CompletionPort;
}

namespace iocp {

// The engine under every device connection: a completion port, the nodes of its operations and
// the worker threads that hand each completion to its node's handler. A failed read or write
// reaches its handler as a close (operation IOCPOpClose).
// Threading: every member may be called from any thread, except that the destructor must not run
// on a worker; destroy the pool after every connection that uses it. Handlers run on the workers
// with no pool lock held; the lock guards the node lists only. A completion of a node that is free
// already is dropped, and its worker goes on. A node's in-flight count drops after its handler returned.
// No exception leaves a handler: one that throws is logged and its completion dropped.
class IOCPPool {
public:
    explicit IOCPPool(int threads = 0);
    ~IOCPPool();
    IOCPPool(const IOCPPool&) = delete;
    IOCPPool& operator=(const IOCPPool&) = delete;

    // 0, or -1 for a negative count. Running workers are ended before the new ones start.
    int SetThreadCount(int threads);
    int ThreadCount() const;

    // Adds a non-blocking socket to the port. 0, or -1.
    int RegisterHandle(int handle);
    // Removes a socket from the port before it is closed; its pending operations complete as
    // failed, so they reach their handlers as closes.
    void UnregisterHandle(int handle);

    // Queues a completion of the node by hand (connect and close events). 0, or -1.
    int PostQueue(IOCPOV& node);
    // Start the node's read or write on its handle; 0, or -errno when nothing was started. A write
    // sent whole at once returns 1 and skips the port: its starter completes it.
    int StartRead(IOCPOV& node);
    // Completes the node when the connect started on its handle has finished (failed: as a close).
    int StartConnectWait(IOCPOV& node);
    int StartWrite(IOCPOV& node);

    // A reset node marked taken: a recycled one when the last free node is done with, else new.
    IOCPOV& GetNode();
    // The same, linked into list at once.
    IOCPOV& GetNode(NodeList& list);
    // Unlinks the node from its list and appends it to the free list.
    void PutNode(IOCPOV& node);
    void LinkNode(IOCPOV& node, NodeList& list);
    // Returns every node of the list to the free list (a connection's nodes when it goes away).
    void FreeNodes(NodeList& list);
    // Sum of the in-flight counts of the list's nodes.
    int PendingCount(const NodeList& list);
    // Waits until no node of the list is in flight; reportLong runs once when that takes long.
    // Not from a handler of one of the list's nodes.
    void WaitIdle(const NodeList& list, const std::function<void()>& reportLong);
    // Lowers the node's in-flight count once its operation has been dealt with.
    void NodeDone(IOCPOV& node);

    IOState log{0};

private:
    IOCPOV& takeFreeLocked();
    void RunThread(int index);
    void RunHandler(IOCPOV& node, int index);
    void StopWorkers();

    std::unique_ptr<platform::CompletionPort> port_;
    std::vector<std::jthread> workers_;
    mutable std::mutex workersLock_;
    std::mutex lock_;
    std::mutex idleLock_;
    std::condition_variable idle_;
    std::atomic<int> idleWaiters_{0};
    NodeList free_;
    std::vector<std::unique_ptr<IOCPOV>> nodes_;
};

} // namespace iocp
