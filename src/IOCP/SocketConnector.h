#pragma once

#include "IOCP/Connector0.h"
#include "IOCP/SocketConnection.h"

#include <memory>
#include <mutex>
#include <string>

namespace iocp {

// Opens one TCP connection from "SOCK$TCP,host,port" and owns its SocketConnection.
// Threading: Connect, Close and Reconnect run on the owner's thread and return at once; events
// arrive on pool workers. A connect that is not up within kConnectTimeoutMs is given up on the
// frame timer thread and ends in a close event. Destroy the connector only after its owner stopped
// using it; the destructor waits until no operation of it is pending.
class SocketConnector : public Connector0 {
public:
    explicit SocketConnector(IOCPPool& pool);
    ~SocketConnector() override;

    void Shutdown() override;
    // 0 when the connect was started: the connect function follows when it is up, the close
    // function when it failed or timed out. -1 when open already, for a malformed spec, or when
    // the connect could not start.
    int Connect(const std::string& spec) override;
    bool IsOpen() const override;
    int Close() override;
    bool IsIdle() const override;
    int Kind() const override { return 1; }
    Connection* GetConnection(std::uintptr_t id) override;
    SocketConnection& GetSocketConnection() { return *connection_; }

    std::string GetLastError() const;

private:
    std::unique_ptr<SocketConnection> connection_;
    mutable std::mutex errorLock_;
    std::string lastError_;
};

} // namespace iocp
