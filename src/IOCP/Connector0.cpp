/*
 * Holds what connectors share: the spec, the connect and close callbacks, and the start of reads
 * and writes. One lock guards the spec and callbacks, and it is released before any callback or
 * Connect runs. Reads and writes both pass through Initiate, which either leaves the node to
 * complete later or completes it on the calling thread.
 */
#include "IOCP/Connector0.h"

#include "IOCP/IOCPOV.h"
#include "IOCP/IOCPPool.h"

namespace iocp {

Connector0::Connector0(IOCPPool& pool)
    : pool_(pool)
{
}

Connector0::~Connector0() = default;

Connection* Connector0::GetConnection(std::uintptr_t)
{
    return nullptr;
}

int Connector0::Reconnect()
{
    // A connector that is open must close first; if that fails, no new connection is tried.
    if (IsOpen() && Close() < 0)
        return -1;
    const std::string spec = GetSpec();
    if (spec.empty())
        return -1;
    return Connect(spec);
}

std::string Connector0::GetSpec() const
{
    std::lock_guard guard(lock_);
    return spec_;
}

void Connector0::SetSpec(const std::string& spec)
{
    std::lock_guard guard(lock_);
    spec_ = spec;
}

void Connector0::SetConnectFunction(ConnectionFunction function)
{
    std::lock_guard guard(lock_);
    connectFunction_ = std::move(function);
}

void Connector0::SetCloseFunction(ConnectionFunction function)
{
    std::lock_guard guard(lock_);
    closeFunction_ = std::move(function);
}

void Connector0::CallConnectFunction(Connection& connection)
{
    ConnectionFunction function;
    {
        std::lock_guard guard(lock_);
        // Copied under the lock and called after it, so the callback may use the setters or
        // GetSpec here without deadlock.
        function = connectFunction_;
    }
    if (function)
        function(connection);
}

void Connector0::CallCloseFunction(Connection& connection)
{
    ConnectionFunction function;
    {
        std::lock_guard guard(lock_);
        function = closeFunction_;
    }
    if (function)
        function(connection);
}

int Connector0::InitiateRead(IOCPOV& node)
{
    return Initiate(node, IOCPOpRead, "Connector0::InitiateRead");
}

int Connector0::InitiateWrite(IOCPOV& node)
{
    return Initiate(node, IOCPOpWrite, "Connector0::InitiateWrite");
}

int Connector0::Initiate(IOCPOV& node, int operation, const char* method)
{
    node.operation = operation;
    // Counted before the start, since a worker may complete the operation before the start call
    // returns.
    ++node.inFlight;
    const int result = operation == IOCPOpRead ? pool_.StartRead(node) : pool_.StartWrite(node);
    if (result < 0) {
        SV_IO_ERROR(log, method, "unexpected error ", -result);
        node.operation = IOCPOpFree;
        pool_.NodeDone(node);
        // A failed start returns 0, just like a pending one, and the handler is not called; the
        // difference shows only in the log.
        return 0;
    }
    // The whole buffer counts as transferred: a 64-byte node reports 64 to its handler and to the
    // caller. The handler runs before this call returns, so callers must not hold a lock that it
    // needs.
    if (result == 1) {
        // Done at once: completed here instead of waking a worker for it.
        const auto bytes = static_cast<std::uint32_t>(node.buffer.size());
        node.done = true;
        node.bytes = bytes;
        if (node.handler)
            node.handler(node);
        pool_.NodeDone(node);
        return static_cast<int>(bytes);
    }
    return 0;
}

} // namespace iocp
