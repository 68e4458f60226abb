#pragma once

#include "IOCP/BufferStream.h"
#include "IOCP/IOCPOV.h"
#include "IOCP/IOState.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace iocp {

class Connector0;
class IOCPPool;

// One connection of a connector: an output stream that is sent as one write per Flush, and a
// destination stream that received bytes are appended to, announced through the read function.
// Threading: the output stream belongs to whoever writes frames (the packet builder, under its
// lock); completions arrive on pool workers, one read at a time; the functions may be replaced
// from any thread.
class Connection : public BufferStream {
public:
    using ReadFunction = std::function<void(Connection&, BufferStream&, int)>;

    explicit Connection(Connector0& connector);
    ~Connection() override;

    // Sends everything written since the last flush as one write.
    virtual void Flush() {}
    // Waits until no operation of the connection is pending.
    virtual void Shutdown();
    std::uintptr_t GetId() const { return reinterpret_cast<std::uintptr_t>(this); }
    virtual std::string Dump() const;
    int PendingCount() const;
    bool HasPending() const { return PendingCount() > 0; }
    virtual void InitiateRead(int size);

    void SetDestination(std::unique_ptr<BufferStream> destination);
    BufferStream* GetDestination() { return destination_.get(); }
    void SetReadFunction(ReadFunction function);
    int GetState() const { return state_; }
    Connector0& GetConnector() { return connector_; }

    IOState log{kIOStateDefaultMask};

protected:
    // Takes a node for an operation of this connection, linked into the pending list.
    IOCPOV& TakeNode(int handle);
    void Dispatch(IOCPOV& node);
    virtual void OnReadComplete(IOCPOV& node);
    virtual void OnWriteComplete(IOCPOV& node);
    virtual void OnConnect(IOCPOV& node);
    virtual void OnClose(IOCPOV& node);
    virtual void OnError(IOCPOV& node);

    Connector0& connector_;
    IOCPPool& pool_;
    NodeList pending_;

private:
    std::unique_ptr<BufferStream> destination_;
    std::mutex functionLock_;
    // Shared with a read in progress: a read takes it without copying the function.
    std::shared_ptr<const ReadFunction> readFunction_;
    std::atomic<int> state_{0};
};

} // namespace iocp
