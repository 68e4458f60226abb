#pragma once

#include "IOCP/IOState.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace iocp {

enum IOCPOperation : int {
    IOCPOpFree = 0,
    IOCPOpTaken = 1,
    IOCPOpConnect = 3,
    IOCPOpClose = 4,
    IOCPOpRead = 5,
    IOCPOpWrite = 6,
};

// The context of one operation on the pool: what it works on and who handles its completion.
// Nodes are owned by their IOCPPool and linked (under the pool lock) into the pool's free list or
// one connection's pending list. The thread that starts an operation fills the node; the worker
// that completes it sets done and bytes before calling the handler.
class IOCPOV {
public:
    IOCPOV() = default;
    IOCPOV(const IOCPOV&) = delete;
    IOCPOV& operator=(const IOCPOV&) = delete;

    // Back to a fresh node; the buffer keeps its storage.
    void Reset();

    int handle = -1;
    std::vector<std::uint8_t> buffer;
    std::atomic<int> operation{IOCPOpFree};
    bool done = false;
    std::uint32_t bytes = 0;
    std::function<void(IOCPOV&)> handler;
    int retries = 0;
    IOState log{0};
    std::atomic<int> inFlight{0};
    IOCPOV* next = this;
    IOCPOV* prev = this;
};

// A circular list of nodes around a sentinel. Changed only under the pool lock.
class NodeList {
public:
    NodeList() = default;
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;

    bool IsEmpty() const { return head_.next == &head_; }
    void Append(IOCPOV& node);
    static void Unlink(IOCPOV& node);
    IOCPOV* Last() { return IsEmpty() ? nullptr : head_.prev; }
    IOCPOV* First() { return IsEmpty() ? nullptr : head_.next; }
    const IOCPOV* End() const { return &head_; }
    IOCPOV* End() { return &head_; }

private:
    IOCPOV head_;
};

} // namespace iocp
