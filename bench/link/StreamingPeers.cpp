/*
 * Plays a set of streaming devices from one child process. The constructor hands Serve to
 * ForkWithPorts, Serve reports one port per address and then stays in a single epoll loop until
 * the destructor ends the child. In that loop, bytes from a connection pass through its own
 * RequestReader, which counts the reads to answer, while a fixed deadline decides when one shared
 * change frame goes to all connections. The listeners must be open and their ports written before
 * the loop starts, because nothing is reported afterwards.
 */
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
#include <unordered_map>

namespace linkbench {

namespace {

// Integer division: 10 frames a second give 100 ms, but a rate that does not divide 1000 is cut,
// so 30 would give 33 ms.
constexpr auto kPeriod = std::chrono::milliseconds(1000 / StreamingPeers::kFramesPerSecond);
constexpr std::uint16_t kStreamedId = 26;
constexpr std::uint16_t kStreamedSid = 10;

// A listening socket on address, or -1; its port goes to port.
int Listen(const std::string& address, int& port)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    // Zeroed, so the port is 0 and the kernel picks a free one at bind; getsockname then
    // overwrites this with the port chosen.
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

// The answer of a device to the link's keep-alive read of (0, 0), which it does not have: an error.
std::vector<std::uint8_t> KeepAliveAnswer()
{
    iocp::AspFrameWriter writer;
    const std::uint8_t noObject[4] = {1, 0, 0, 0};
    writer.AddPacket(static_cast<std::uint8_t>(iocp::AspKindError) | iocp::AspElementInt32, 0, 0, noObject);
    return writer.Finish();
}

// The reads in what arrived on one connection; the rest of a frame waits for its next bytes.
class RequestReader {
public:
    // Returns how many read packets the completed frames hold, not how many frames: a frame split
    // over two calls counts 0 in the first and its reads in the second.
    int TakeReads(const std::uint8_t* bytes, std::size_t size)
    {
        pending_.insert(pending_.end(), bytes, bytes + size);
        int reads = 0;
        const std::size_t used = scanner_.Scan(pending_.data(), pending_.size(), [&](const std::uint8_t* frame, std::size_t) {
            iocp::AspForEachPacket(frame, [&](const iocp::ASPPacket& packet) { reads += packet.Kind() == iocp::AspKindRead; });
        });
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(used));
        return reads;
    }

private:
    iocp::AspFrameScanner scanner_;
    std::vector<std::uint8_t> pending_;
};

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
    // Forked in the body, when all members are initialised, since the child runs Serve on its copy
    // of them.
    child_ = ForkWithPorts(count_, [this](int portsOut) { Serve(portsOut); }, ports_);
}

StreamingPeers::~StreamingPeers() { EndChild(child_); }

std::size_t StreamingPeers::FrameSize() { return ChangeFrame(0).size(); }

std::string StreamingPeers::Address(int index) const { return prefix_ + std::to_string(index + 1); }

// One thread: accepts, answers the keep-alives that arrive (the program sends nothing else), and
// every period sends each connection its change.
void StreamingPeers::Serve(int portsOut) const
{
    const int events = epoll_create1(0);
    std::vector<int> listeners;
    for (int i = 0; i < count_; ++i) {
        int port = -1;
        const int listener = Listen(Address(i), port);
        // Written for a failed listener too, as -1, so the n-th number always belongs to address
        // n.
        [[maybe_unused]] auto written = write(portsOut, &port, sizeof port);
        if (listener < 0)
            continue;
        listeners.push_back(listener);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = listener;
        epoll_ctl(events, EPOLL_CTL_ADD, listener, &event);
    }
    // Closed here because the loop below never returns.
    close(portsOut);
    std::vector<int> connections;
    std::unordered_map<int, RequestReader> readers;
    const std::vector<std::uint8_t> keepAliveAnswer = KeepAliveAnswer();
    std::int32_t value = 0;
    auto next = std::chrono::steady_clock::now() + kPeriod;
    for (;;) {
        // Clamped at 0 because epoll_wait takes -1 as waiting without limit, which a deadline just
        // passed could otherwise produce.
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
                // Sends each small frame at once instead of holding it until earlier data is
                // acknowledged.
                setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                epoll_event event{};
                event.events = EPOLLIN;
                event.data.fd = connection;
                epoll_ctl(events, EPOLL_CTL_ADD, connection, &event);
                connections.push_back(connection);
                continue;
            }
            std::uint8_t received[4096];
            const ssize_t got = recv(fd, received, sizeof received, 0);
            // The reader goes with the connection: the kernel reuses descriptor numbers, and a
            // later connection would inherit the leftover bytes.
            if (got <= 0) {
                epoll_ctl(events, EPOLL_CTL_DEL, fd, nullptr);
                close(fd);
                std::erase(connections, fd);
                readers.erase(fd);
                continue;
            }
            // MSG_NOSIGNAL keeps a peer that has closed from ending the child with SIGPIPE.
            for (int reads = readers[fd].TakeReads(received, static_cast<std::size_t>(got)); reads > 0; --reads)
                send(fd, keepAliveAnswer.data(), keepAliveAnswer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        if (std::chrono::steady_clock::now() < next)
            continue;
        // Counted from the old deadline, not from now, so delays do not add up: waking at 350 ms
        // for a deadline of 100 sends the turns of 100, 200 and 300 back to back, then waits for
        // 400.
        next += kPeriod;
        const std::vector<std::uint8_t> frame = ChangeFrame(++value);
        for (int connection : connections)
            send(connection, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
}

} // namespace linkbench
