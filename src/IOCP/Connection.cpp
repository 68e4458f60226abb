/*
 * Ties the asynchronous operations of one connection to its callbacks. Each operation takes a pool
 * node whose handler leads back to Dispatch, which picks the completion method by the node's
 * operation. Received bytes go into the destination stream before the read function is told, and
 * connect and close events are passed to the connector. Nodes point back to the connection, so it
 * must wait for pending work before it goes away.
 */
#include "IOCP/Connection.h"

#include "IOCP/Connector0.h"
#include "IOCP/IOCPPool.h"

#include <cstring>

namespace iocp {

namespace {
constexpr int kConnectedBits = 3;
} // namespace

Connection::Connection(Connector0& connector)
    : connector_(connector)
    , pool_(connector.Pool())
{
}

Connection::~Connection()
{
    // Waiting comes before freeing, because a pending completion would still use its node and this
    // object.
    Connection::Shutdown();
    pool_.FreeNodes(pending_);
}

void Connection::Shutdown()
{
    pool_.WaitIdle(pending_, [this] { SV_IO_ERROR(log, "Connection::Shutdown", "unwinding object took longer"); });
}

std::string Connection::Dump() const
{
    return "Connection: \nstate : " + std::to_string(state_) + "\n";
}

int Connection::PendingCount() const
{
    return pool_.PendingCount(pending_);
}

IOCPOV& Connection::TakeNode(int handle)
{
    IOCPOV& node = pool_.GetNode(pending_);
    node.handle = handle;
    // The handler captures this, so the connection must outlive each node in flight.
    node.handler = [this](IOCPOV& done) { Dispatch(done); };
    return node;
}

void Connection::InitiateRead(int size)
{
    IOCPOV& node = TakeNode(-1);
    node.buffer.resize(static_cast<std::size_t>(size));
    connector_.InitiateRead(node);
}

void Connection::SetDestination(std::unique_ptr<BufferStream> destination)
{
    destination_ = std::move(destination);
}

void Connection::SetReadFunction(ReadFunction function)
{
    // An empty function becomes a null pointer, which turns the announcement off.
    auto shared = function ? std::make_shared<const ReadFunction>(std::move(function)) : nullptr;
    std::lock_guard guard(functionLock_);
    readFunction_ = std::move(shared);
}

void Connection::Dispatch(IOCPOV& node)
{
    switch (node.operation) {
    case IOCPOpConnect:
        OnConnect(node);
        break;
    case IOCPOpClose:
        OnClose(node);
        break;
    case IOCPOpRead:
        OnReadComplete(node);
        break;
    case IOCPOpWrite:
        OnWriteComplete(node);
        break;
    default:
        OnError(node);
        break;
    }
}

void Connection::OnReadComplete(IOCPOV& node)
{
    const std::uint32_t n = node.bytes;
    if (n == 0) {
        // The peer closed its side: a close event, not a read to start again.
        OnClose(node);
        // OnClose has already put the node back, so falling through would return it twice.
        return;
    }
    if (n > node.buffer.size()) {
        SV_IO_ERROR(log, "Connection::OnReadComplete", "BUG: wrong bytes ", n);
    } else if (destination_) {
        destination_->Put(node.buffer.data(), n);
        std::shared_ptr<const ReadFunction> function;
        {
            std::lock_guard guard(functionLock_);
            // Only the pointer is copied under the lock. The call runs outside it, so the function
            // may replace itself without deadlock, and the copy keeps the old one alive until it
            // returns.
            function = readFunction_;
        }
        if (function)
            (*function)(*this, *destination_, static_cast<int>(n));
    } else {
        SV_IO_ERROR(log, "Connection::OnReadComplete", "No destination stream");
    }
    pool_.PutNode(node);
}

void Connection::OnWriteComplete(IOCPOV& node)
{
    pool_.PutNode(node);
}

void Connection::OnConnect(IOCPOV& node)
{
    // Set before the callback, so that it already sees the connection as connected.
    state_ = kConnectedBits;
    connector_.CallConnectFunction(*this);
    pool_.PutNode(node);
}

void Connection::OnClose(IOCPOV& node)
{
    state_ = 0;
    connector_.CallCloseFunction(*this);
    pool_.PutNode(node);
}

void Connection::OnError(IOCPOV& node)
{
    ++node.retries;
    SV_IO_ERROR(log, "Connection::OnError", "could not complete a retried IO");
}

} // namespace iocp
