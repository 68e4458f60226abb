#include "IOCP/AspFrame.h"

#include <algorithm>

namespace iocp {

std::uint16_t AspChecksum(const std::uint8_t* data, std::size_t size)
{
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum = static_cast<std::uint16_t>(sum + data[i]);
    return static_cast<std::uint16_t>(0x10000 - sum);
}

int AspPayloadCount(int elementType, std::uint32_t payloadLength)
{
    switch (elementType) {
    case AspElement16:
        return static_cast<int>(payloadLength / 2);
    case AspElementInt32:
    case AspElementFloat:
        return static_cast<int>(payloadLength / 4);
    default:
        return static_cast<int>(payloadLength);
    }
}

void AspWritePacketHeader(std::uint8_t* at, std::uint8_t type, std::uint32_t payloadLength,
                          std::uint16_t id, std::uint16_t sid)
{
    std::fill(at, at + kAspPacketHeaderSize, std::uint8_t{0});
    at[0] = type;
    at[1] = static_cast<std::uint8_t>(payloadLength);
    at[2] = static_cast<std::uint8_t>(payloadLength >> 8);
    at[3] = static_cast<std::uint8_t>(payloadLength >> 16);
    AspWrite16(at + 8, id);
    AspWrite16(at + 10, sid);
}

void AspWriteFrameHeader(std::uint8_t* at)
{
    std::fill(at, at + kAspFrameHeaderSize, std::uint8_t{0});
    AspWrite16(at, kAspStartMark);
}

void AspCloseFrame(std::uint8_t* frame, std::size_t length)
{
    std::uint8_t* trailer = frame + length - kAspFrameTrailerSize;
    AspWrite16(trailer, 0);
    AspWrite16(trailer + 2, kAspEndMark);
    AspWrite16(frame + 2, static_cast<std::uint16_t>(length));
    AspWrite16(frame + 4, 0);
    AspWrite16(frame + 6, AspChecksum(frame + 2, 4));
    AspWrite16(trailer, AspChecksum(frame + kAspFrameHeaderSize, length - kAspMinFrameSize));
}

namespace {

// Walks the packets of a body; true when the walk ends exactly at the trailer.
bool PacketsFillBody(const std::uint8_t* frame, std::size_t length)
{
    const std::size_t bodyEnd = length - kAspFrameTrailerSize;
    std::size_t offset = kAspFrameHeaderSize;
    while (offset < bodyEnd) {
        offset += kAspPacketHeaderSize + ASPPacket(frame + offset).PayloadLength();
    }
    return offset == bodyEnd;
}

int Missing(std::size_t needed, std::size_t available)
{
    return static_cast<int>(needed - available);
}

} // namespace

int AspParseFrame(const std::uint8_t* data, std::size_t available, int& state)
{
    for (;;) {
        switch (state) {
        case AspParseStart:
            if (available < 2)
                return Missing(2, available);
            state = AspRead16(data) == kAspStartMark ? AspParseHeader : AspParseInvalid;
            break;
        case AspParseHeader:
            if (available < kAspFrameHeaderSize)
                return Missing(kAspFrameHeaderSize, available);
            state = AspParseLength;
            break;
        case AspParseLength: {
            const std::uint16_t bodyAndPackets =
                static_cast<std::uint16_t>(AspFrameLength(data) - kAspMinFrameSize);
            if (bodyAndPackets > kAspMaxFrameSize - kAspMinFrameSize) {
                state = AspParseInvalid;
                break;
            }
            if (available < static_cast<std::size_t>(kAspMinFrameSize))
                return Missing(kAspMinFrameSize, available);
            state = AspParseBody; // the header checksum is not checked
            break;
        }
        case AspParseHeaderChecked:
            state = AspParseBody;
            break;
        case AspParseBody: {
            const std::size_t length = AspFrameLength(data);
            if (available < length)
                return Missing(length, available);
            state = AspRead16(data + length - 2) == kAspEndMark ? AspParsePackets : AspParseInvalid;
            break;
        }
        case AspParsePackets:
            state = PacketsFillBody(data, AspFrameLength(data)) ? AspParseComplete : AspParseInvalid;
            break;
        default: // invalid or complete
            return 2;
        }
    }
}

AspFrameWriter::AspFrameWriter()
    : bytes_(kAspFrameHeaderSize)
{
    AspWriteFrameHeader(bytes_.data());
}

void AspFrameWriter::AddPacket(std::uint8_t type, std::uint16_t id, std::uint16_t sid,
                               std::span<const std::uint8_t> payload)
{
    const std::size_t at = bytes_.size();
    bytes_.resize(at + kAspPacketHeaderSize);
    AspWritePacketHeader(bytes_.data() + at, type, static_cast<std::uint32_t>(payload.size()), id,
                         sid);
    bytes_.insert(bytes_.end(), payload.begin(), payload.end());
}

std::vector<std::uint8_t> AspFrameWriter::Finish()
{
    std::vector<std::uint8_t> frame = std::move(bytes_);
    frame.resize(frame.size() + kAspFrameTrailerSize);
    AspCloseFrame(frame.data(), frame.size());
    bytes_.assign(kAspFrameHeaderSize, 0);
    AspWriteFrameHeader(bytes_.data());
    return frame;
}

} // namespace iocp
