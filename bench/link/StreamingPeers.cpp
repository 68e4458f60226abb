#include "StreamingPeers.h"

#include "ForkedPorts.h"

#include "IOCP/AspFrame.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace linkbench {

namespace {

constexpr auto kPeriod = std::chrono::milliseconds(1000 / StreamingPeers::kFramesPerSecond);
constexpr std::uint16_t kStreamedId = 26;
constexpr std::uint16_t kStreamedSid = 10;

// A listening socket on address, or -1; its port goes to port.
int Listen(const std::string& address, int& port)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &where.sin_addr);
    socklen_t length = sizeof where;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0
        || listen(listener, 4) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length) != 0) {
        if (listener >= 0)
            close(listener);
        return -1;
    }
    port = ntohs(where.sin_port);
    return listener;
}

// The frame of one change: a data answer with the integer value.
std::vector<std::uint8_t> ChangeFrame(std::int32_t value)
{
    iocp::AspFrameWriter writer;
    std::uint8_t bytes[4];
    std::memcpy(bytes, &value, sizeof bytes);
    writer.AddPacket(static_cast<std::uint8_t>(iocp::AspKindData) | iocp::AspElementInt32, kStreamedId, kStreamedSid,
                     bytes);
    return writer.Finish();
}

} // namespace

StreamingPeers::StreamingPeers(int count, std::string addressPrefix)
    : count_(count)
    , prefix_(std::move(addressPrefix))
{
    child_ = ForkWithPorts(count_, [this](int portsOut) { Serve(portsOut); }, ports_);
}

StreamingPeers::~StreamingPeers() { EndChild(child_); }

std::size_t StreamingPeers::FrameSize() { return ChangeFrame(0).size(); }

std::string StreamingPeers::Address(int index) const { return prefix_ + std::to_string(index + 1); }

// One thread: accepts, drops what arrives, and every period sends each connection its change.
void StreamingPeers::Serve(int portsOut) const
{
    const int events = epoll_create1(0);
    std::vector<int> listeners;
    for (int i = 0; i < count_; ++i) {
        int port = -1;
        const int listener = Listen(Address(i), port);
        [[maybe_unused]] auto written = write(portsOut, &port, sizeof port);
        if (listener < 0)
            continue;
        listeners.push_back(listener);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = listener;
        epoll_ctl(events, EPOLL_CTL_ADD, listener, &event);
    }
    close(portsOut);
    std::vector<int> connections;
    std::int32_t value = 0;
    auto next = std::chrono::steady_clock::now() + kPeriod;
    for (;;) {
        const int waitMs = static_cast<int>(std::max<long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now()).count()));
        epoll_event ready[64];
        const int n = epoll_wait(events, ready, 64, waitMs);
        for (int i = 0; i < n; ++i) {
            const int fd = ready[i].data.fd;
            if (std::find(listeners.begin(), listeners.end(), fd) != listeners.end()) {
                const int connection = accept4(fd, nullptr, nullptr, SOCK_NONBLOCK);
                if (connection < 0)
                    continue;
                const int on = 1;
                setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                epoll_event event{};
                event.events = EPOLLIN;
                event.data.fd = connection;
                epoll_ctl(events, EPOLL_CTL_ADD, connection, &event);
                connections.push_back(connection);
                continue;
            }
            std::uint8_t sink[4096];
            if (recv(fd, sink, sizeof sink, 0) <= 0) {
                epoll_ctl(events, EPOLL_CTL_DEL, fd, nullptr);
                close(fd);
                std::erase(connections, fd);
            }
        }
        if (std::chrono::steady_clock::now() < next)
            continue;
        next += kPeriod;
        const std::vector<std::uint8_t> frame = ChangeFrame(++value);
        for (int connection : connections)
            send(connection, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
}

} // namespace linkbench
