#pragma once

#include <string>

namespace platform {

// An IPv4 TCP client socket (POSIX). Owns its descriptor; move-only. Not thread-safe: guard a
// shared socket with the owner's lock.
class TcpSocket {
public:
    TcpSocket() = default;
    ~TcpSocket();
    TcpSocket(TcpSocket&& other) noexcept;
    TcpSocket& operator=(TcpSocket&& other) noexcept;
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Starts a non-blocking connect to a dotted IPv4 host. 0 when started or already up, -errno
    // on failure (EINVAL for a host that is not a dotted IPv4 address or a port out of range).
    int StartConnect(const std::string& host, int port);
    // Waits until the connect finished. 0 connected, -ETIMEDOUT when timeoutMs passed first,
    // else -errno of the failed connect.
    int WaitConnected(int timeoutMs);

    void SetLingerZero();
    void SetSendBufferSize(int bytes);
    void ShutdownSend();
    void Close();

    bool IsOpen() const { return handle_ >= 0; }
    int Handle() const { return handle_; }

private:
    int handle_ = -1;
};

// Parses a dotted IPv4 address; false when the text is not one.
bool ParseIPv4(const std::string& text, unsigned& address);

} // namespace platform
