#pragma once

#include "IOCP/Connector0.h"
#include "IOCP/SocketConnection.h"

#include <memory>
#include <mutex>
#include <string>

namespace iocp {

// Opens one TCP connection from "SOCK$TCP,host,port" and owns its SocketConnection.
// Threading: Connect, Close and Reconnect run on the owner's thread (Connect blocks up to
// kConnectTimeoutMs); events arrive on pool workers. Destroy it only after its owner stopped
// using it; the destructor waits until no operation of it is pending.
class SocketConnector : public Connector0 {
public:
    explicit SocketConnector(IOCPPool& pool);
    ~SocketConnector() override;

    void Shutdown() override;
    // 0, or -1 when open already, for a malformed spec, a failed connect (at the latest after
    // kConnectTimeoutMs) or a refused registration.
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
