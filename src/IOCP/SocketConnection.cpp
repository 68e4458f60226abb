/*
 * Carries one TCP socket from a started connect through reads and writes to its close, handing
 * each operation to the pool or the connector as a node. Starting an operation and closing the
 * socket both happen under socketLock_, so a close falls wholly before or after a start. The
 * connecting_ flag, under the same lock, decides whether GiveUpConnect still has a connect to end.
 */
#include "IOCP/SocketConnection.h"

#include "IOCP/IOCPPool.h"
#include "IOCP/SocketConnector.h"

namespace iocp {

SocketConnection::SocketConnection(SocketConnector& connector)
    : Connection(connector)
    , socketConnector_(connector)
{
}

SocketConnection::~SocketConnection()
{
    Connection::Shutdown();
    CloseSocket();
    Connection::Shutdown();
}

bool SocketConnection::IsOpen() const
{
    std::lock_guard guard(socketLock_);
    return socket_.IsOpen();
}

int SocketConnection::Handle() const
{
    std::lock_guard guard(socketLock_);
    return socket_.Handle();
}

int SocketConnection::AttachConnecting(platform::TcpSocket&& socket)
{
    std::lock_guard guard(socketLock_);
    socket_ = std::move(socket);
    // The socket is already held here, so after -1 the caller still has to close it with
    // CloseSocket.
    if (pool_.RegisterHandle(socket_.Handle()) != 0)
        return -1;
    IOCPOV& node = TakeNode(socket_.Handle());
    node.operation = IOCPOpConnect;
    ++node.inFlight;
    // OnConnect takes the same lock, so a connect that completes at once cannot clear the flag
    // before it is set here.
    connecting_ = pool_.StartConnectWait(node) == 0;
    if (!connecting_) {
        node.operation = IOCPOpFree;
        pool_.NodeDone(node);
        return -1;
    }
    return 0;
}

bool SocketConnection::GiveUpConnect()
{
    std::lock_guard guard(socketLock_);
    if (!connecting_)
        return false;
    // The connect wait fails as the socket leaves the pool, unless it completed just now: then
    // OnConnect finds the socket closed.
    CloseSocketLocked();
    return true;
}

void SocketConnection::OnConnect(IOCPOV& node)
{
    bool givenUp = false;
    {
        std::lock_guard guard(socketLock_);
        connecting_ = false;
        givenUp = !socket_.IsOpen();
    }
    if (givenUp)
        Connection::OnClose(node); // closed while the connect completed: it failed after all
    else
        Connection::OnConnect(node);
}

bool SocketConnection::CloseSocket()
{
    std::lock_guard guard(socketLock_);
    if (!socket_.IsOpen())
        return false;
    CloseSocketLocked();
    return true;
}

// The caller holds socketLock_, which is not recursive. The handle leaves the pool before Close,
// while its number still belongs to this socket.
void SocketConnection::CloseSocketLocked()
{
    connecting_ = false;
    socket_.ShutdownSend();
    pool_.UnregisterHandle(socket_.Handle());
    socket_.Close();
}

void SocketConnection::PostEvent(int operation)
{
    IOCPOV& node = TakeNode(Handle());
    node.operation = operation;
    pool_.PostQueue(node);
}

void SocketConnection::Flush()
{
    std::lock_guard guard(socketLock_);
    if (!socket_.IsOpen()) {
        // With no socket to write to, the buffered output is dropped; PacketBuilder0::AddData
        // sizes the stream again for the next packet.
        SetSize(0);
        return;
    }
    IOCPOV& node = TakeNode(socket_.Handle());
    TakeBuffer(node.buffer);
    connector_.InitiateWrite(node);
}

void SocketConnection::InitiateRead(int)
{
    std::lock_guard guard(socketLock_);
    IOCPOV& node = TakeNode(socket_.Handle());
    node.buffer.resize(kReadBufferSize);
    connector_.InitiateRead(node);
}

std::string SocketConnection::Dump() const
{
    return "SocketConnection: \nstate : " + std::to_string(GetState())
        + " sock: " + std::to_string(Handle()) + " connector: " + socketConnector_.GetSpec()
        + "\n";
}

} // namespace iocp
