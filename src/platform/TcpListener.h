#pragma once

#include <string>

namespace platform {

// A non-blocking IPv4 TCP listening socket. Owns its descriptor; not thread-safe.
class TcpListener {
public:
    TcpListener() = default;
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Binds host:port (port 0 picks a free one) and listens. 0, or -errno.
    int Listen(const std::string& host, int port, int backlog = 16);
    // The next waiting connection as a non-blocking descriptor the caller owns, or -errno
    // (-EAGAIN when none waits).
    int Accept();
    void Close();

    bool IsOpen() const { return handle_ >= 0; }
    int Handle() const { return handle_; }
    int Port() const { return port_; }

private:
    int handle_ = -1;
    int port_ = 0;
};

} // namespace platform
