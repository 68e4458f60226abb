/*
 * Gathers integer and float writes as packets, sends them in one frame over TCP and counts the
 * answers. The constructor connects; WriteInt and WriteFloat go through Add, which hands the
 * packet to the writer and raises pending_, and Send takes that count as the number of answers to
 * wait for. After a failed connect Send returns false.
 */
#pragma once

// Another controller on a link of its own to a device (or the device's front panel): it writes
// values to the device that the program is not told of. Blocking; one test thread.

#include "IOCP/AspFrame.h"
#include "platform/TcpSocket.h"

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

class SecondLink {
public:
    SecondLink(const std::string& address, int port)
    {
        if (socket_.StartConnect(address, port) == 0)
            connected_ = socket_.WaitConnected(kAnswerMs) == 0;
    }

    bool IsConnected() const { return connected_; }

    void WriteInt(std::uint16_t id, std::uint16_t sid, std::int32_t value)
    {
        Add(iocp::kAspTypeWriteInts, id, sid, &value, sizeof value);
    }
    void WriteFloat(std::uint16_t id, std::uint16_t sid, float value)
    {
        Add(iocp::kAspTypeWriteFloats, id, sid, &value, sizeof value);
    }

    // Sends the writes added so far in one frame; true when the device acknowledged every one.
    bool Send()
    {
        const std::vector<std::uint8_t> frame = writer_.Finish();
        const int expected = pending_;
        // Cleared before anything can fail, so that the next Send does not wait for answers to
        // these writes.
        pending_ = 0;
        if (!connected_ || ::send(socket_.Handle(), frame.data(), frame.size(), MSG_NOSIGNAL) != ssize_t(frame.size()))
            return false;
        int acknowledged = 0;
        int answered = 0;
        std::vector<std::uint8_t> received;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMs);
        // Each packet counts as an answer, but only an acknowledgement as a success: of three
        // writes, two acknowledged and one answered otherwise end the loop at 3, and 2 == 3 gives
        // false before the deadline.
        while (answered < expected && std::chrono::steady_clock::now() < deadline) {
            pollfd readable{socket_.Handle(), POLLIN, 0};
            if (::poll(&readable, 1, 50) != 1)
                continue;
            std::uint8_t chunk[4096];
            const ssize_t got = ::recv(socket_.Handle(), chunk, sizeof chunk, 0);
            if (got <= 0)
                return false;
            received.insert(received.end(), chunk, chunk + got);
            const std::size_t used = scanner_.Scan(received.data(), received.size(), [&](const std::uint8_t* whole, std::size_t) {
                iocp::AspForEachPacket(whole, [&](const iocp::ASPPacket& packet) {
                    ++answered;
                    acknowledged += packet.Kind() == iocp::AspKindAck ? 1 : 0;
                });
            });
            // A frame may arrive split over several reads, so the bytes not yet used stay for the
            // next chunk.
            received.erase(received.begin(), received.begin() + std::ptrdiff_t(used));
        }
        return acknowledged == expected;
    }

private:
    static constexpr int kAnswerMs = 3000;

    void Add(std::uint8_t type, std::uint16_t id, std::uint16_t sid, const void* value, std::size_t size)
    {
        // Room for one int32 or float; a larger size would overrun it.
        std::uint8_t bytes[4];
        std::memcpy(bytes, value, size);
        writer_.AddPacket(type, id, sid, {bytes, size});
        ++pending_;
    }

    platform::TcpSocket socket_;
    bool connected_ = false;
    iocp::AspFrameWriter writer_;
    iocp::AspFrameScanner scanner_;
    int pending_ = 0;
};

} // namespace testsupport
