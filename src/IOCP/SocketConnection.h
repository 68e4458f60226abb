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
    // Takes over a connected socket and registers it with the pool. 0, or -1.
    int Attach(platform::TcpSocket&& socket);
    // Shuts the sending side, removes the socket from the pool (pending operations fail and
    // arrive as closes) and closes it. false when it was not open.
    bool CloseSocket();
    // Posts a connect or close event of this connection to the pool.
    void PostEvent(int operation);

private:
    SocketConnector& socketConnector_;
    mutable std::mutex socketLock_;
    platform::TcpSocket socket_;
};

} // namespace iocp
