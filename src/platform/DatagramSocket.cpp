/*
 * Wraps a UDP descriptor around the BSD socket calls. Open must succeed before the options, Bind,
 * Receive or SendTo can work; handle_ is -1 while there is no socket, and Close, the moves and the
 * destructor rely on that mark. Endpoints are turned to network byte order on the way in and back
 * to host order on the way out. Receive waits through WaitReadable, a free poll helper that takes
 * any list of descriptors.
 */
#include "platform/DatagramSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

sockaddr_in toSockaddr(Ipv4Endpoint endpoint)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(endpoint.port);
    address.sin_addr.s_addr = htonl(endpoint.address);
    return address;
}

bool setIntOption(int handle, int level, int name, int value)
{
    return setsockopt(handle, level, name, &value, sizeof value) == 0;
}

} // namespace

DatagramSocket::~DatagramSocket() { Close(); }

// The source is left at -1, so its destructor closes nothing and the descriptor keeps a single
// owner.
DatagramSocket::DatagramSocket(DatagramSocket&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

DatagramSocket& DatagramSocket::operator=(DatagramSocket&& other) noexcept
{
    // Without this test a self-move would close the very socket it is meant to keep.
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

bool DatagramSocket::Open()
{
    // A second Open drops the old descriptor first, and with it its options and binding.
    Close();
    handle_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    return handle_ >= 0;
}

void DatagramSocket::Close()
{
    if (handle_ >= 0)
        ::close(std::exchange(handle_, -1));
}

bool DatagramSocket::SetReuseAddress(bool on) { return setIntOption(handle_, SOL_SOCKET, SO_REUSEADDR, on ? 1 : 0); }

bool DatagramSocket::SetBroadcast(bool on) { return setIntOption(handle_, SOL_SOCKET, SO_BROADCAST, on ? 1 : 0); }

bool DatagramSocket::Bind(Ipv4Endpoint local)
{
    const sockaddr_in address = toSockaddr(local);
    return ::bind(handle_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

Ipv4Endpoint DatagramSocket::LocalEndpoint() const
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(handle_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    return {ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

DatagramSocket::ReceiveStatus DatagramSocket::Receive(std::string& data, Ipv4Endpoint& sender, size_t maxSize,
                                                      int timeoutMs)
{
    if (handle_ < 0)
        return ReceiveStatus::Failed;
    if (!WaitReadable({handle_}, timeoutMs)[0])
        return ReceiveStatus::TimedOut;
    data.resize(maxSize);
    sockaddr_in from{};
    iovec vector{data.data(), data.size()};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    // Readiness from poll does not guarantee a datagram, so the read must not block. recvmsg also
    // reports truncation: with maxSize 512, a 600-byte datagram sets MSG_TRUNC.
    const ssize_t received = recvmsg(handle_, &message, MSG_DONTWAIT);
    if (received < 0) {
        data.clear();
        return (errno == EAGAIN || errno == EWOULDBLOCK) ? ReceiveStatus::TimedOut : ReceiveStatus::Failed;
    }
    sender = {ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
    if (message.msg_flags & MSG_TRUNC) {
        data.clear();
        return ReceiveStatus::Truncated;
    }
    // An empty datagram gives 0 here and counts as Received with empty data.
    data.resize(static_cast<size_t>(received));
    return ReceiveStatus::Received;
}

bool DatagramSocket::SendTo(std::string_view data, Ipv4Endpoint target, uint32_t sourceAddress)
{
    if (handle_ < 0)
        return false;
    sockaddr_in to = toSockaddr(target);
    iovec vector{const_cast<char*>(data.data()), data.size()};
    msghdr message{};
    message.msg_name = &to;
    message.msg_namelen = sizeof to;
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    if (sourceAddress != 0) {
        message.msg_control = control;
        // CMSG_FIRSTHDR gives null unless the length is already set.
        message.msg_controllen = sizeof control;
        cmsghdr* header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = IPPROTO_IP;
        header->cmsg_type = IP_PKTINFO;
        header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        // Only the source is set; the interface index stays 0, so routing still picks the
        // interface.
        info.ipi_spec_dst.s_addr = htonl(sourceAddress);
        std::memcpy(CMSG_DATA(header), &info, sizeof info);
    }
    const ssize_t sent = sendmsg(handle_, &message, MSG_NOSIGNAL);
    // A failed send gives -1, which matches no size; an empty datagram succeeds with 0 == 0.
    return sent == static_cast<ssize_t>(data.size());
}

std::vector<bool> WaitReadable(const std::vector<int>& handles, int timeoutMs)
{
    std::vector<pollfd> polls;
    polls.reserve(handles.size());
    for (int handle : handles)
        polls.push_back({handle, POLLIN, 0});
    std::vector<bool> ready(handles.size(), false);
    int result = 0;
    do {
        result = ::poll(polls.data(), polls.size(), timeoutMs);
    } while (result < 0 && errno == EINTR);
    if (result <= 0)
        return ready;
    // Errors and hang-ups count as ready, so that the caller's next read meets them instead of
    // waiting on.
    for (size_t i = 0; i < polls.size(); ++i)
        ready[i] = polls[i].fd >= 0 && (polls[i].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
    return ready;
}

} // namespace platform
