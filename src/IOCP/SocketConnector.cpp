/*
 * Starts a connect on its single SocketConnection and guards it with a timer entry owned by this
 * connector. Success, failure and timeout reach the owner later as events, so a return of 0 from
 * Connect means no more than started.
 */
#include "IOCP/SocketConnector.h"

#include "IOCP/ConnSpec.h"
#include "IOCP/IOCPPool.h"
#include "IOCP/Timer.h"

namespace iocp {

SocketConnector::SocketConnector(IOCPPool& pool)
    : Connector0(pool)
    , connection_(std::make_unique<SocketConnection>(*this))
{
}

SocketConnector::~SocketConnector()
{
    // The timeout job uses this object and connection_, so it must be over before either goes.
    Timer::Get().RemoveAndWait(this);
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
    platform::TcpSocket socket;
    if (socket.StartConnect(host, port) != 0)
        return -1;
    socket.SetLingerZero();
    socket.SetSendBufferSize(kSocketSendBufferSize);
    if (connection_->AttachConnecting(std::move(socket)) != 0) {
        SV_IO_ERROR(log, "SocketConnector::Connect", "Could not register handle  to IOCPPool");
        connection_->CloseSocket();
        return -1;
    }
    SetSpec(spec);
    // A timeout left from an earlier Connect would otherwise cut this attempt short. The new entry
    // is not removed on success: when it fires, GiveUpConnect finds no connect under way and
    // returns false.
    Timer::Get().Remove(this);
    Timer::Get().Add(kConnectTimeoutMs, [this, timedOut = host + ":" + std::to_string(port)] {
        // The text is in place before anyone hears of the close.
        std::lock_guard guard(errorLock_);
        if (connection_->GiveUpConnect())
            lastError_ = timedOut + ": connecting to host timed out";
    }, this);
    return 0;
}

int SocketConnector::Close()
{
    // The close event is posted for a socket that was open, so a second Close posts none.
    if (!connection_->CloseSocket())
        return 0;
    connection_->PostEvent(IOCPOpClose);
    return 0;
}

} // namespace iocp
