/*
 * Opens a listening socket and hands out its connections, reporting failures as negative errno
 * values. While closed, handle_ is -1 and port_ is 0. Listen drops a socket that is already open,
 * but only once the new arguments have passed.
 */
#include "platform/TcpListener.h"

#include "platform/TcpSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace platform {

TcpListener::~TcpListener()
{
    Close();
}

int TcpListener::Listen(const std::string& host, int port, int backlog)
{
    unsigned address = 0;
    if (!ParseIPv4(host, address) || port < 0 || port > 65535)
        return -EINVAL;
    Close();
    handle_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle_ < 0)
        return -errno;
    const int on = 1;
    // Lets bind succeed while old connections on the same port are still in TIME_WAIT.
    setsockopt(handle_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    local.sin_addr.s_addr = htonl(address);
    if (bind(handle_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0
        || listen(handle_, backlog) != 0) {
        // Saved first because Close may overwrite errno.
        const int error = errno;
        Close();
        return -error;
    }
    socklen_t length = sizeof local;
    // For port 0 the kernel chose the number, so it is read back from the socket.
    getsockname(handle_, reinterpret_cast<sockaddr*>(&local), &length);
    port_ = ntohs(local.sin_port);
    return 0;
}

int TcpListener::Accept()
{
    if (handle_ < 0)
        return -EBADF;
    const int client = accept4(handle_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    return client >= 0 ? client : -errno;
}

void TcpListener::Close()
{
    if (handle_ >= 0)
        close(std::exchange(handle_, -1));
    port_ = 0;
}

} // namespace platform
