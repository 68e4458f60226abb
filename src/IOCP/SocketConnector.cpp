#include "IOCP/SocketConnector.h"

#include "IOCP/ConnSpec.h"
#include "IOCP/IOCPPool.h"
#include "platform/TickCount.h"

#include <algorithm>
#include <cerrno>

namespace iocp {

SocketConnector::SocketConnector(IOCPPool& pool)
    : Connector0(pool)
    , connection_(std::make_unique<SocketConnection>(*this))
{
}

SocketConnector::~SocketConnector()
{
    connection_->Shutdown();
    connection_.reset();
}

void SocketConnector::Shutdown()
{
    connection_->Shutdown();
}

bool SocketConnector::IsOpen() const
{
    return connection_->IsOpen();
}

bool SocketConnector::IsIdle() const
{
    return !connection_->HasPending();
}

Connection* SocketConnector::GetConnection(std::uintptr_t)
{
    return connection_.get();
}

std::string SocketConnector::GetLastError() const
{
    std::lock_guard guard(errorLock_);
    return lastError_;
}

int SocketConnector::Connect(const std::string& spec)
{
    if (IsOpen())
        return -1;
    std::string host;
    int port = 0;
    if (!ParseConnSpec(spec, host, port))
        return -1;
    const std::uint32_t start = platform::TickCount();
    platform::TcpSocket socket;
    int result = socket.StartConnect(host, port);
    if (result == 0) {
        socket.SetLingerZero();
        socket.SetSendBufferSize(kSocketSendBufferSize);
        const int elapsed = platform::TickDiff(platform::TickCount(), start);
        result = socket.WaitConnected(std::max(0, kConnectTimeoutMs - elapsed));
    }
    if (result == -ETIMEDOUT) {
        std::lock_guard guard(errorLock_);
        lastError_ = host + ":" + std::to_string(port) + ": connecting to host timed out";
    }
    if (result != 0)
        return -1;
    if (connection_->Attach(std::move(socket)) != 0) {
        SV_IO_ERROR(log, "SocketConnector::Connect", "Could not register handle  to IOCPPool");
        connection_->CloseSocket();
        return -1;
    }
    SetSpec(spec);
    connection_->PostEvent(IOCPOpConnect);
    return 0;
}

int SocketConnector::Close()
{
    if (!connection_->CloseSocket())
        return 0;
    connection_->PostEvent(IOCPOpClose);
    return 0;
}

} // namespace iocp
