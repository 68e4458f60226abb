#pragma once

#include "IOCP/IOCPConstants.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
        if constexpr (std::endian::native == std::endian::little) {
            // Bytes 1-3: one load of the first word, without the type byte.
            std::uint32_t word;
            std::memcpy(&word, bytes_, sizeof word);
            return word >> 8;
        } else {
            return bytes_[1] | (bytes_[2] << 8) | (static_cast<std::uint32_t>(bytes_[3]) << 16);
        }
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
inline int AspPayloadCount(int elementType, std::uint32_t payloadLength)
{
    // Bits 3-5 of the type select the element size: 16-bit values halve the length, 32-bit
    // integers and floats quarter it, bytes and any other type keep it.
    static constexpr std::uint8_t kShift[8] = {0, 0, 1, 2, 2, 0, 0, 0};
    const unsigned type = static_cast<unsigned>(elementType);
    const unsigned shift = type & ~0x38u ? 0 : kShift[type >> 3];
    return static_cast<int>(payloadLength >> shift);
}
inline int AspPayloadCount(const ASPPacket& packet)
{
    if constexpr (std::endian::native == std::endian::little) {
        // Type and length in one load of the first word.
        std::uint32_t word;
        std::memcpy(&word, packet.Bytes(), sizeof word);
        return AspPayloadCount(static_cast<int>(word & 0x38), word >> 8);
    } else {
        return AspPayloadCount(packet.ElementType(), packet.PayloadLength());
    }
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

// Where the packets of an accepted frame begin, recorded while the frame is checked.
struct AspPacketOffsets {
    // A packet may start in each 12-byte step of the largest body, the last one included.
    static constexpr int kMaxPackets =
        (kAspMaxFrameSize - kAspMinFrameSize) / kAspPacketHeaderSize + 1;
    std::uint16_t offset[kMaxPackets];
    int count = 0;
};

// The resumable frame parser over `available` bytes at `data`. Returns the number of bytes still
// missing while it waits, else 2 with state set to AspParseInvalid or AspParseComplete. With
// `offsets`, a complete frame leaves the start of each of its packets there.
int AspParseFrame(const std::uint8_t* data, std::size_t available, int& state,
                  AspPacketOffsets* offsets = nullptr);

inline std::size_t AspFrameLength(const std::uint8_t* frame) { return AspRead16(frame + 2); }

// For a frame at the start of `available` bytes: its length when its start mark, length and end
// mark are right and it lies there whole; 0 while it is not whole (or fewer than 12 bytes are
// there); kAspNotAFrame when one of those rules fails.
inline constexpr std::size_t kAspNotAFrame = ~std::size_t{0};
inline std::size_t AspWholeFrameLength(const std::uint8_t* data, std::size_t available)
{
    if (available < static_cast<std::size_t>(kAspMinFrameSize))
        return 0;
    if (AspRead16(data) != kAspStartMark)
        return kAspNotAFrame;
    const std::size_t length = AspFrameLength(data);
    if (static_cast<std::uint16_t>(length - kAspMinFrameSize) > kAspMaxFrameSize - kAspMinFrameSize)
        return kAspNotAFrame;
    if (available < length)
        return 0;
    return AspRead16(data + length - 2) == kAspEndMark ? length : kAspNotAFrame;
}

// Whether the packets of a whole frame (rules of AspWholeFrameLength met) fill its body exactly;
// records where each begins.
bool AspWalkPackets(const std::uint8_t* frame, std::size_t length, AspPacketOffsets& offsets);

// The packet walks of up to kAspWalksAtOnce whole frames at once: each walk is a chain of
// dependent loads, and the chains of different frames overlap in the processor.
inline constexpr int kAspWalksAtOnce = 6;
struct AspFrameWalk {
    const std::uint8_t* frame = nullptr;
    std::size_t length = 0;
    AspPacketOffsets* offsets = nullptr;
    bool filled = false; // the result
};
void AspWalkPackets(AspFrameWalk* walks, int count);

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

    // Calls fn(const ASPPacket&) for each packet of the frame being handed to onFrame, in order;
    // only valid inside onFrame.
    template <typename Fn>
    void ForEachPacket(const std::uint8_t* frame, Fn&& fn) const
    {
        for (int i = 0; i < current_->count; ++i)
            fn(ASPPacket(frame + current_->offset[i]));
    }

    int FramesReceived() const { return framesReceived_; }
    int FramesRejected() const { return framesRejected_; }
    int State() const { return state_; }
    void Reset() { state_ = AspParseStart; bytesNeeded_ = 1; }

private:
    // Whole frames at the start of data, checked two at a time; the bytes consumed, or 0 when the
    // resumable parser must go on there (a frame not yet whole).
    template <typename OnFrame>
    std::size_t scanWhole(const std::uint8_t* data, std::size_t size, OnFrame& onFrame);
    template <typename OnFrame>
    void deliver(const std::uint8_t* frame, std::size_t length, const AspPacketOffsets& offsets, OnFrame& onFrame)
    {
        ++framesReceived_;
        current_ = &offsets;
        onFrame(frame, length);
    }

    AspPacketOffsets offsets_[kAspWalksAtOnce];
    const AspPacketOffsets* current_ = &offsets_[0];
    int state_ = AspParseStart;
    std::size_t bytesNeeded_ = 1;
    int framesReceived_ = 0;
    int framesRejected_ = 0;
};

template <typename OnFrame>
std::size_t AspFrameScanner::scanWhole(const std::uint8_t* data, std::size_t size, OnFrame& onFrame)
{
    AspFrameWalk walks[kAspWalksAtOnce];
    int count = 0;
    std::size_t at = 0;
    while (count < kAspWalksAtOnce) {
        const std::size_t length = AspWholeFrameLength(data + at, size - at);
        if (length == 0 || length == kAspNotAFrame) {
            if (count == 0 && length == kAspNotAFrame) {
                ++framesRejected_;
                return 1;
            }
            break;
        }
        walks[count] = {data + at, length, &offsets_[count], false};
        ++count;
        at += length;
    }
    if (count == 0)
        return 0;
    AspWalkPackets(walks, count);
    // Every packet of a frame is handed on only after the whole frame was found good; a frame
    // counts only when the frames before it were good.
    std::size_t consumed = 0;
    for (int i = 0; i < count; ++i) {
        if (!walks[i].filled) {
            ++framesRejected_;
            return consumed + 1;
        }
        deliver(walks[i].frame, walks[i].length, *walks[i].offsets, onFrame);
        consumed += walks[i].length;
    }
    return consumed;
}

template <typename OnFrame>
std::size_t AspFrameScanner::Scan(const std::uint8_t* data, std::size_t size, OnFrame&& onFrame)
{
    std::size_t position = 0;
    while (size - position >= bytesNeeded_) {
        if (state_ == AspParseStart) {
            if (const std::size_t consumed = scanWhole(data + position, size - position, onFrame)) {
                position += consumed;
                continue;
            }
        }
        const std::size_t available = size - position;
        const int answer = AspParseFrame(data + position, available, state_, &offsets_[0]);
        if (state_ == AspParseInvalid) {
            ++framesRejected_;
            position += 1;
            state_ = AspParseStart;
            bytesNeeded_ = 1;
        } else if (state_ == AspParseComplete) {
            const std::size_t length = AspFrameLength(data + position);
            state_ = AspParseStart;
            bytesNeeded_ = 1;
            deliver(data + position, length, offsets_[0], onFrame);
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
