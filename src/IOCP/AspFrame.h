#pragma once

#include "IOCP/IOCPConstants.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The byte layout of ASP frames and packets: checksum, packet view, frame parser and writer.
namespace iocp {

enum AspPacketKind : int {
    AspKindRead = 0,
    AspKindWrite = 1,
    AspKindData = 2,
    AspKindAck = 3,
    AspKindError = 4,
    AspKindError2 = 5,
};

enum AspElementType : int {
    AspElementBytes = 0x08,
    AspElement16 = 0x10,
    AspElementInt32 = 0x18,
    AspElementFloat = 0x20,
};

// Two's-complement negation of the 16-bit byte sum: sum + checksum == 0 modulo 65536.
std::uint16_t AspChecksum(const std::uint8_t* data, std::size_t size);

inline std::uint16_t AspRead16(const std::uint8_t* at)
{
    return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}
inline void AspWrite16(std::uint8_t* at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

// A view of one packet (12-byte header, then the payload) inside a buffer it does not own.
class ASPPacket {
public:
    explicit ASPPacket(const std::uint8_t* bytes) : bytes_(bytes) {}

    std::uint8_t Type() const { return bytes_[0]; }
    int Kind() const { return bytes_[0] & 7; }
    int ElementType() const { return bytes_[0] & 0x38; }
    std::uint32_t PayloadLength() const
    {
        return bytes_[1] | (bytes_[2] << 8) | (static_cast<std::uint32_t>(bytes_[3]) << 16);
    }
    std::uint16_t Id() const { return AspRead16(bytes_ + 8); }
    std::uint16_t Sid() const { return AspRead16(bytes_ + 10); }
    const std::uint8_t* Payload() const { return bytes_ + kAspPacketHeaderSize; }
    std::size_t Size() const { return kAspPacketHeaderSize + PayloadLength(); }
    const std::uint8_t* Bytes() const { return bytes_; }

private:
    const std::uint8_t* bytes_;
};

// Elements a receiver derives from the payload length; trailing bytes of a partial element drop.
int AspPayloadCount(int elementType, std::uint32_t payloadLength);
inline int AspPayloadCount(const ASPPacket& packet)
{
    return AspPayloadCount(packet.ElementType(), packet.PayloadLength());
}

// Writes a cleared 12-byte packet header with type, payload length, id and sid.
void AspWritePacketHeader(std::uint8_t* at, std::uint8_t type, std::uint32_t payloadLength,
                          std::uint16_t id, std::uint16_t sid);
// Writes the 8-byte header of a frame still open: the start mark, the rest zero.
void AspWriteFrameHeader(std::uint8_t* at);
// Writes the trailer (body checksum 0, end mark) at frame + length - 4, then the length, the
// header checksum and the body checksum. length counts header and trailer.
void AspCloseFrame(std::uint8_t* frame, std::size_t length);

// Parser states; 0, 1, 20, 21, 22 and 23 while a frame is being recognised.
enum AspParseState : int {
    AspParseStart = 0,
    AspParseHeader = 1,
    AspParseInvalid = 2,
    AspParseComplete = 3,
    AspParseLength = 20,
    AspParseHeaderChecked = 21,
    AspParseBody = 22,
    AspParsePackets = 23,
};

// The resumable frame parser over `available` bytes at `data`. Returns the number of bytes still
// missing while it waits, else 2 with state set to AspParseInvalid or AspParseComplete.
int AspParseFrame(const std::uint8_t* data, std::size_t available, int& state);

inline std::size_t AspFrameLength(const std::uint8_t* frame) { return AspRead16(frame + 2); }

// Calls fn(const ASPPacket&) for each packet of an accepted frame, in order.
template <typename Fn>
void AspForEachPacket(const std::uint8_t* frame, Fn&& fn)
{
    const std::size_t bodyEnd = AspFrameLength(frame) - kAspFrameTrailerSize;
    std::size_t offset = kAspFrameHeaderSize;
    while (offset < bodyEnd) {
        const ASPPacket packet(frame + offset);
        fn(packet);
        offset += packet.Size();
    }
}

// Cuts a byte stream into frames, resynchronising byte by byte on bad data. Keeps its parse state
// between calls, so a frame may arrive in pieces. Not thread-safe: one reader at a time.
class AspFrameScanner {
public:
    // Calls onFrame(const uint8_t* frame, size_t length) for every accepted frame that lies whole
    // in data; returns the bytes consumed (frames and skipped bytes). Unconsumed bytes must be
    // offered again, with more behind them, on the next call.
    template <typename OnFrame>
    std::size_t Scan(const std::uint8_t* data, std::size_t size, OnFrame&& onFrame);

    int FramesReceived() const { return framesReceived_; }
    int FramesRejected() const { return framesRejected_; }
    int State() const { return state_; }
    void Reset() { state_ = AspParseStart; bytesNeeded_ = 1; }

private:
    int state_ = AspParseStart;
    std::size_t bytesNeeded_ = 1;
    int framesReceived_ = 0;
    int framesRejected_ = 0;
};

template <typename OnFrame>
std::size_t AspFrameScanner::Scan(const std::uint8_t* data, std::size_t size, OnFrame&& onFrame)
{
    std::size_t position = 0;
    while (size - position >= bytesNeeded_) {
        const std::size_t available = size - position;
        const int answer = AspParseFrame(data + position, available, state_);
        if (state_ == AspParseInvalid) {
            ++framesRejected_;
            position += 1;
            state_ = AspParseStart;
            bytesNeeded_ = 1;
        } else if (state_ == AspParseComplete) {
            const std::size_t length = AspFrameLength(data + position);
            ++framesReceived_;
            state_ = AspParseStart;
            bytesNeeded_ = 1;
            onFrame(data + position, length);
            position += length;
        } else {
            bytesNeeded_ = available + static_cast<std::size_t>(answer);
            break;
        }
    }
    return position;
}

// Builds whole frames in a byte vector (for the device simulator, tests and tools).
class AspFrameWriter {
public:
    AspFrameWriter();
    void AddPacket(std::uint8_t type, std::uint16_t id, std::uint16_t sid,
                   std::span<const std::uint8_t> payload = {});
    bool IsEmpty() const { return bytes_.size() == kAspFrameHeaderSize; }
    std::size_t Size() const { return bytes_.size() + kAspFrameTrailerSize; }
    // The finished frame; the writer starts a new one.
    std::vector<std::uint8_t> Finish();

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace iocp
