/*
 * Connects in two steps: StartConnect launches the connect without blocking, and WaitConnected
 * polls for its outcome, which may be asked for repeatedly after a timeout. handle_ is -1 whenever
 * no descriptor is owned, and moves and Close keep to that by exchanging it.
 */
#include "platform/TcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace platform {

bool ParseIPv4(const std::string& text, unsigned& address)
{
    in_addr parsed{};
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1)
        return false;
    address = ntohl(parsed.s_addr);
    return true;
}

TcpSocket::~TcpSocket()
{
    Close();
}

TcpSocket::TcpSocket(TcpSocket&& other) noexcept
    : handle_(std::exchange(other.handle_, -1))
{
}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept
{
    // Without this test a self-move would close the socket's own descriptor.
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

int TcpSocket::StartConnect(const std::string& host, int port)
{
    unsigned address = 0;
    if (!ParseIPv4(host, address) || port <= 0 || port > 65535)
        return -EINVAL;
    Close();
    handle_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle_ < 0)
        return -errno;
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    target.sin_addr.s_addr = htonl(address);
    if (connect(handle_, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0)
        return 0;
    // In both cases the connection attempt goes on in the kernel, and WaitConnected learns its
    // result.
    if (errno == EINPROGRESS || errno == EINTR)
        return 0;
    const int error = errno;
    Close();
    return -error;
}

int TcpSocket::WaitConnected(int timeoutMs)
{
    if (handle_ < 0)
        return -EBADF;
    pollfd entry{handle_, POLLOUT, 0};
    // poll takes a negative timeout as endless, so it becomes 0, a check without waiting.
    const int ready = poll(&entry, 1, timeoutMs < 0 ? 0 : timeoutMs);
    // A wait cut short by a signal counts as a timeout, even if time was left.
    if (ready < 0)
        return errno == EINTR ? -ETIMEDOUT : -errno;
    if (ready == 0)
        return -ETIMEDOUT;
    // The descriptor also becomes ready when the connect failed; SO_ERROR holds the actual result.
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(handle_, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return -errno;
    return error == 0 ? 0 : -error;
}

void TcpSocket::SetLingerZero()
{
    // Linger on with 0 seconds makes close discard unsent data and reset the connection.
    linger value{1, 0};
    setsockopt(handle_, SOL_SOCKET, SO_LINGER, &value, sizeof value);
}

void TcpSocket::SetSendBufferSize(int bytes)
{
    setsockopt(handle_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

void TcpSocket::ShutdownSend()
{
    // The peer sees the end of the stream, while this side can still receive.
    if (handle_ >= 0)
        shutdown(handle_, SHUT_WR);
}

void TcpSocket::Close()
{
    if (handle_ >= 0)
        close(std::exchange(handle_, -1));
}

} // namespace platform
