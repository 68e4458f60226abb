/*
 * Sends an ICMP echo request and waits for what answers it. The constructor chooses the kind of
 * socket once, and raw_ then decides how packets are read: a raw socket delivers the IP header
 * too, and ICMP packets that belong to other requests. Echo builds the packet with a new sequence
 * number and passes that number to awaitReply, which reads packets until one matches or the
 * deadline passes. BindTo, where wanted, goes before Echo.
 */
#include "platform/IcmpEcho.h"

#include "platform/DatagramSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr size_t kIcmpHeaderSize = 8;
constexpr size_t kMaxPacket = 1500;

// Adds the data as big-endian 16-bit words, an odd last byte being the high half of its word,
// folds the carries back in and inverts the result. The bytes 08 00 00 00 12 34 00 01 add up to
// 0x1A35 and give 0xE5CA.
uint16_t checksum(const uint8_t* data, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    if (size & 1)
        sum += static_cast<uint32_t>(data[size - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint16_t>(~sum);
}

uint16_t read16(const uint8_t* data) { return static_cast<uint16_t>(data[0] << 8 | data[1]); }

void write16(uint8_t* data, uint16_t value)
{
    data[0] = static_cast<uint8_t>(value >> 8);
    data[1] = static_cast<uint8_t>(value);
}

// Skips the IP header that a raw socket delivers; null when the packet is too short.
const uint8_t* skipIpHeader(const uint8_t* packet, size_t& size)
{
    if (size < 20)
        return nullptr;
    // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20 bytes.
    const size_t headerSize = static_cast<size_t>(packet[0] & 0x0F) * 4;
    if (headerSize < 20 || size < headerSize)
        return nullptr;
    size -= headerSize;
    return packet + headerSize;
}

} // namespace

IcmpEcho::IcmpEcho()
{
    handle_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (handle_ < 0) {
        handle_ = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        raw_ = handle_ >= 0;
        // errno is read only when the raw attempt failed too, so it tells why that one did.
        notPermitted_ = handle_ < 0 && (errno == EPERM || errno == EACCES);
    }
    // Mixing in the object's address helps two objects in one process get different identifiers.
    identifier_ = static_cast<uint16_t>(getpid() ^ reinterpret_cast<uintptr_t>(this));
}

bool IcmpEcho::BindTo(uint32_t source, unsigned interfaceIndex)
{
    if (handle_ < 0)
        return false;
    if (interfaceIndex != 0) {
        char name[IF_NAMESIZE] = {};
        // SO_BINDTODEVICE takes a name, so the index is translated first.
        if (!if_indextoname(interfaceIndex, name)
            || setsockopt(handle_, SOL_SOCKET, SO_BINDTODEVICE, name, static_cast<socklen_t>(std::strlen(name))) != 0)
            return false;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(source);
    return bind(handle_, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
}

IcmpEcho::~IcmpEcho()
{
    if (handle_ >= 0)
        ::close(handle_);
}

EchoResult IcmpEcho::Echo(uint32_t address, std::string_view payload, int timeoutMs)
{
    if (handle_ < 0)
        return {notPermitted_ ? EchoStatus::NotPermitted : EchoStatus::Failed, -1};
    // Wraps from 65535 to 0. A late reply to the previous request carries another number and is
    // passed over.
    const uint16_t sequence = ++sequence_;
    std::vector<uint8_t> packet(kIcmpHeaderSize + payload.size(), 0);
    packet[0] = ICMP_ECHO;
    write16(&packet[4], identifier_);
    write16(&packet[6], sequence);
    std::memcpy(packet.data() + kIcmpHeaderSize, payload.data(), payload.size());
    // Comes last, since the sum covers the whole packet and its own field must still be zero.
    write16(&packet[2], checksum(packet.data(), packet.size()));

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    if (sendto(handle_, packet.data(), packet.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0)
        return {(errno == EHOSTUNREACH || errno == ENETUNREACH) ? EchoStatus::Unreachable : EchoStatus::Failed, -1};
    return awaitReply(address, sequence, timeoutMs);
}

EchoResult IcmpEcho::awaitReply(uint32_t address, uint16_t sequence, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // Fixed once, so unrelated packets cannot lengthen the wait.
    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    // A longer reply is cut off, which does no harm: only the headers are looked at.
    std::vector<uint8_t> buffer(kMaxPacket);
    for (;;) {
        // Rounds down: with less than 1 ms left this is 0 and the wait ends.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !WaitReadable({handle_}, static_cast<int>(left))[0])
            return {EchoStatus::TimedOut, -1};
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t received = recvfrom(handle_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                          reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (received < 0) {
            if (errno == EHOSTUNREACH || errno == ENETUNREACH)
                return {EchoStatus::Unreachable, -1};
            continue;
        }
        size_t size = static_cast<size_t>(received);
        const uint8_t* icmp = raw_ ? skipIpHeader(buffer.data(), size) : buffer.data();
        if (!icmp || size < kIcmpHeaderSize)
            continue;
        // On a datagram socket the kernel puts in an identifier of its own, so identifier_ is
        // compared only on a raw one.
        if (icmp[0] == ICMP_ECHOREPLY && ntohl(from.sin_addr.s_addr) == address && read16(icmp + 6) == sequence
            && (!raw_ || read16(icmp + 4) == identifier_)) {
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
            return {EchoStatus::Replied, static_cast<int>(elapsed.count())};
        }
        // The sender can be a router on the way, so it is not compared with address; the quoted
        // identifier and sequence tie the error to this request.
        if (raw_ && icmp[0] == ICMP_DEST_UNREACH) {
            // The error quotes our request: inner IP header, then the first 8 bytes of the echo.
            size_t innerSize = size - kIcmpHeaderSize;
            const uint8_t* inner = skipIpHeader(icmp + kIcmpHeaderSize, innerSize);
            if (inner && innerSize >= kIcmpHeaderSize && inner[0] == ICMP_ECHO && read16(inner + 4) == identifier_
                && read16(inner + 6) == sequence)
                return {EchoStatus::Unreachable, -1};
        }
    }
}

} // namespace platform
