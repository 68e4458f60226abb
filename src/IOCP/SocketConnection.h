#pragma once

#include "IOCP/Connection.h"
#include "platform/TcpSocket.h"

#include <mutex>

namespace iocp {

class SocketConnector;

// The connection of a SocketConnector over one TCP socket. The socket lock guards the socket
// handle, so that a close on the owner's thread never races a write or read being started on a
// worker or the timer thread (the handle number could otherwise be reused under them).
class SocketConnection : public Connection {
public:
    explicit SocketConnection(SocketConnector& connector);
    ~SocketConnection() override;

    void Flush() override;
    std::string Dump() const override;
    // Always reads up to kReadBufferSize bytes; the size argument is not used.
    void InitiateRead(int size) override;

    bool IsOpen() const;
    int Handle() const;
    // Takes over a socket whose connect was started, registers it with the pool and waits there
    // for the connect: the connect event follows when it is up, a close event when it failed.
    // 0, or -1 when the socket could not be registered (nothing follows).
    int AttachConnecting(platform::TcpSocket&& socket);
    // Gives up a connect still under way: the socket is closed and a close event follows. false
    // when no connect was under way.
    bool GiveUpConnect();
    // Shuts the sending side, removes the socket from the pool (pending operations fail and
    // arrive as closes) and closes it. false when it was not open.
    bool CloseSocket();
    // Posts a connect or close event of this connection to the pool.
    void PostEvent(int operation);

protected:
    void OnConnect(IOCPOV& node) override;

private:
    void CloseSocketLocked();

    SocketConnector& socketConnector_;
    mutable std::mutex socketLock_;
    platform::TcpSocket socket_;
    bool connecting_ = false; // under socketLock_
};

} // namespace iocp
