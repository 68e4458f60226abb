#pragma once

// An IPv4 UDP socket: open, bind, receive with a time-out, send (optionally from a chosen local
// address). Owns its descriptor. One thread at a time per object; distinct objects are independent.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Ipv4Endpoint {
    uint32_t address = 0; // host byte order
    uint16_t port = 0;
};

class DatagramSocket {
public:
    enum class ReceiveStatus { Received, TimedOut, Truncated, Failed };

    DatagramSocket() = default;
    ~DatagramSocket();
    DatagramSocket(DatagramSocket&& other) noexcept;
    DatagramSocket& operator=(DatagramSocket&& other) noexcept;
    DatagramSocket(const DatagramSocket&) = delete;
    DatagramSocket& operator=(const DatagramSocket&) = delete;

    bool Open();
    void Close();
    bool IsOpen() const { return handle_ >= 0; }
    int Handle() const { return handle_; }

    bool SetReuseAddress(bool on);
    bool SetBroadcast(bool on);
    bool Bind(Ipv4Endpoint local);
    Ipv4Endpoint LocalEndpoint() const;

    // Waits up to timeoutMs for one datagram of at most maxSize bytes. A longer datagram is read
    // and discarded (Truncated).
    ReceiveStatus Receive(std::string& data, Ipv4Endpoint& sender, size_t maxSize, int timeoutMs);

    // Sends one datagram; a non-zero source address picks the local address it leaves from.
    bool SendTo(std::string_view data, Ipv4Endpoint target, uint32_t sourceAddress = 0);

private:
    int handle_ = -1;
};

// Waits up to timeoutMs until one of the descriptors is readable; returns one flag per descriptor
// (all false on time-out or error). A negative descriptor is never ready.
std::vector<bool> WaitReadable(const std::vector<int>& handles, int timeoutMs);

} // namespace platform
