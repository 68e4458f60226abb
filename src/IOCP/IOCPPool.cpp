/*
 * Carries operations from the thread that starts them to a worker that runs their handler. A
 * starter takes a node, fills it and starts it on the port or posts it by hand; the node's address
 * travels as the completion's context and leads the worker back to it. The in-flight count then
 * decides when a freed node may be reused and when WaitIdle may return. Node lists change under
 * lock_, the worker list under workersLock_, and idleLock_ serves only the waiting.
 */
#include "IOCP/IOCPPool.h"

#include "base/Log.h"
#include "base/LongWait.h"
#include "platform/CompletionPort.h"
#include "platform/ThreadName.h"

#include <cerrno>
#include <exception>
#include <string>

namespace iocp {

namespace {
// PostQueue uses the pool's address as key, which is never 0, so a quit cannot be mistaken for a
// node's completion.
constexpr std::uintptr_t kQuitKey = 0;
}

IOCPPool::IOCPPool(int threads)
    : port_(std::make_unique<platform::CompletionPort>())
{
    if (!port_->IsValid()) {
        SV_IO_ERROR(log, "IOCPPool::IOCPPool", "Could not init Read IOCP, err ", errno);
        port_.reset();
        return;
    }
    SetThreadCount(threads);
}

IOCPPool::~IOCPPool()
{
    // The workers wait on the port, so they are joined before it goes.
    StopWorkers();
    port_.reset();
}

int IOCPPool::SetThreadCount(int threads)
{
    if (threads < 0) {
        SV_IO_ERROR(log, "IOCPPool::SetThreadCount", "Cantset thread count to ", threads);
        return -1;
    }
    StopWorkers();
    if (!port_)
        return 0;
    std::lock_guard guard(workersLock_);
    for (int index = 0; index < threads; ++index)
        workers_.emplace_back([this, index] { RunThread(index); });
    return 0;
}

int IOCPPool::ThreadCount() const
{
    std::lock_guard guard(workersLock_);
    return static_cast<int>(workers_.size());
}

void IOCPPool::StopWorkers()
{
    std::vector<std::jthread> workers;
    {
        // The threads are moved out so that the join below runs without the lock; a handler
        // calling ThreadCount would otherwise block the join for good.
        std::lock_guard guard(workersLock_);
        workers.swap(workers_);
    }
    for (std::size_t i = 0; i < workers.size(); ++i) {
        // One quit for each worker, as a worker leaves after taking one. Without a port no worker
        // was started, so the loop does not run.
        if (port_->Post(0, kQuitKey, nullptr) != 0)
            SV_IO_ERROR(log, "IOCPPool::~IOCPPool", "Could not Post to IOCP queue, err ", errno);
    }
    workers.clear(); // joins
}

int IOCPPool::RegisterHandle(int handle)
{
    if (!port_) {
        SV_IO_ERROR(log, "IOCPPool::RegisterHandle", "IOCP not initialized");
        return -1;
    }
    return port_->Associate(handle, reinterpret_cast<std::uintptr_t>(this)) == 0 ? 0 : -1;
}

void IOCPPool::UnregisterHandle(int handle)
{
    if (port_)
        port_->Dissociate(handle);
}

int IOCPPool::PostQueue(IOCPOV& node)
{
    if (!port_) {
        SV_IO_ERROR(log, "IOCPPool::PostQueue", "No queue to post to");
        return -1;
    }
    // Counted before posting, because a worker may finish the node before Post returns; a failed
    // post takes the count back.
    ++node.inFlight;
    if (port_->Post(static_cast<std::uint32_t>(node.buffer.size()),
                    reinterpret_cast<std::uintptr_t>(this), &node) != 0) {
        NodeDone(node);
        SV_IO_ERROR(log, "IOCPPool::PostQueue", "Posting to IOCP Queue failed, err ", errno);
        return -1;
    }
    return 0;
}

int IOCPPool::StartRead(IOCPOV& node)
{
    if (!port_)
        return -EBADF;
    // This does not raise inFlight, yet the worker lowers it on completion, so the caller has to
    // raise it before the start. The same holds for the other two Start functions.
    return port_->StartRead(node.handle, &node, node.buffer.data(), node.buffer.size());
}

int IOCPPool::StartConnectWait(IOCPOV& node)
{
    if (!port_)
        return -EBADF;
    return port_->StartConnectWait(node.handle, &node);
}

int IOCPPool::StartWrite(IOCPOV& node)
{
    if (!port_)
        return -EBADF;
    return port_->StartWrite(node.handle, &node, node.buffer.data(), node.buffer.size(), true);
}

IOCPOV& IOCPPool::GetNode()
{
    std::lock_guard guard(lock_);
    return takeFreeLocked();
}

IOCPOV& IOCPPool::GetNode(NodeList& list)
{
    std::lock_guard guard(lock_);
    IOCPOV& node = takeFreeLocked();
    list.Append(node);
    return node;
}

IOCPOV& IOCPPool::takeFreeLocked()
{
    // The newest free node that no worker is still finishing with.
    IOCPOV* node = free_.Last();
    while (node && node->inFlight != 0)
        node = node->prev != free_.End() ? node->prev : nullptr;
    if (node) {
        NodeList::Unlink(*node);
    } else {
        // The nodes are held by pointer, so their addresses stay valid for the port and the lists
        // when the vector grows.
        nodes_.push_back(std::make_unique<IOCPOV>());
        node = nodes_.back().get();
    }
    // Reset zeroes the in-flight count, so a node still in flight must not get here: its late
    // NodeDone would take the count to -1.
    node->Reset();
    node->operation = IOCPOpTaken;
    return *node;
}

void IOCPPool::PutNode(IOCPOV& node)
{
    std::lock_guard guard(lock_);
    NodeList::Unlink(node);
    free_.Append(node);
    // From here a late completion is dropped by RunThread. The handler is left in place, so a
    // handler may put back its own node; the count keeps that node from reuse until it returns.
    node.operation = IOCPOpFree;
}

void IOCPPool::LinkNode(IOCPOV& node, NodeList& list)
{
    std::lock_guard guard(lock_);
    NodeList::Unlink(node);
    list.Append(node);
}

void IOCPPool::FreeNodes(NodeList& list)
{
    std::lock_guard guard(lock_);
    while (IOCPOV* node = list.First()) {
        NodeList::Unlink(*node);
        // This destroys the handler, so it must not be running any more; waiting with WaitIdle
        // first sees to that.
        node->handler = nullptr;
        node->operation = IOCPOpFree;
        free_.Append(*node);
    }
}

int IOCPPool::PendingCount(const NodeList& list)
{
    std::lock_guard guard(lock_);
    int count = 0;
    for (const IOCPOV* node = list.End()->next; node != list.End(); node = node->next)
        count += node->inFlight;
    return count;
}

void IOCPPool::RunThread(int index)
{
    platform::SetCurrentThreadName(("sv-iocp-" + std::to_string(index)).c_str());
    for (;;) {
        platform::Completion completion;
        const bool ok = port_->Get(completion);
        auto* node = static_cast<IOCPOV*>(completion.context);
        if (ok) {
            if (completion.key == kQuitKey)
                return;
            if (!node) {
                SV_IO_ERROR(log, "IOCPPool::RunThread",
                            "BUG: AIO completed, but without OVERLAPPED struct #", index);
                continue;
            }
            if (node->operation == IOCPOpFree) {
                // A late completion of a node given back already: nothing to hand it to.
                NodeDone(*node);
                continue;
            }
            node->done = true;
            node->bytes = completion.bytes;
        } else if (node && node->operation == IOCPOpFree) {
            NodeDone(*node); // a free node stays free, whatever its late completion says
            continue;
        } else if (node) {
            // A handler tells failure by the operation, since done is not set on this path.
            node->operation = IOCPOpClose;
            node->bytes = completion.bytes;
        } else if (completion.error == platform::CompletionPort::kWaitTimeout) {
            SV_IO_ERROR(log, "IOCPPool::RunThread",
                        "GetQueuedCompletionStatus unexpectedly Timeout, retry...#", index);
            continue;
        } else {
            SV_IO_ERROR(log, "IOCPPool::RunThread", base::LogText(
                "GetQueuedCompletionStatus encountered error ", completion.error,
                " exiting...#"), index);
            return;
        }
        RunHandler(*node, index);
        // Lowered after the handler, so that WaitIdle cannot return while the handler still uses
        // what its owner is about to destroy.
        NodeDone(*node);
    }
}

// A handler that throws (an allocation that failed, a fault in what it calls) loses its
// completion; the worker lives on for the others.
void IOCPPool::RunHandler(IOCPOV& node, int index)
{
    if (!node.handler)
        return;
    try {
        node.handler(node);
    } catch (const std::exception& error) {
        SV_LOG(base::LogWarning, "IOCPPool::RunThread: ERROR completion handler failed: ", error.what(), " #", index);
    } catch (...) {
        SV_LOG(base::LogWarning, "IOCPPool::RunThread: ERROR completion handler failed #", index);
    }
}

void IOCPPool::NodeDone(IOCPOV& node)
{
    --node.inFlight;
    // Pairs with WaitIdle: either the waiter sees the lower count or this thread sees the waiter.
    if (idleWaiters_ > 0) {
        { std::lock_guard guard(idleLock_); }
        // Passing through idleLock_ first closes a gap: a waiter that has just seen a count above
        // 0 holds that lock until it sleeps, so the notification cannot fall between its check and
        // its sleep.
        idle_.notify_all();
    }
}

void IOCPPool::WaitIdle(const NodeList& list, const std::function<void()>& reportLong)
{
    // Raised before the first check of the counts, or a NodeDone in between could skip the
    // notification.
    ++idleWaiters_;
    {
        std::unique_lock lock(idleLock_);
        // The condition takes lock_ while idleLock_ is held, so NodeDone must not be called under
        // lock_: the opposite order could deadlock.
        base::WaitReportingLong(idle_, lock, [&] { return PendingCount(list) == 0; }, reportLong);
    }
    --idleWaiters_;
}

} // namespace iocp
