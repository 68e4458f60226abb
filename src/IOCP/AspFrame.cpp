/*
 * Builds and recognises frames made of an 8-byte header, a body of packets and a 4-byte trailer.
 * Writing opens the header first and fills in length and checksums only when the final size is
 * known. Parsing moves a state held by the caller through start mark, length, end mark and packet
 * walk, so a frame that is still short can be offered again with more bytes. A walk hops from
 * packet header to packet header and accepts the body only when the last hop lands exactly on the
 * trailer. Several whole frames can be walked in turns, one packet of each at a time.
 */
#include "IOCP/AspFrame.h"

#include <algorithm>

namespace iocp {

std::uint16_t AspChecksum(const std::uint8_t* data, std::size_t size)
{
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum = static_cast<std::uint16_t>(sum + data[i]);
    // The cast folds a zero sum back to 0. Bytes 0x2C and 0x00 sum to 44, which gives 0xFFD4.
    return static_cast<std::uint16_t>(0x10000 - sum);
}

void AspWritePacketHeader(std::uint8_t* at, std::uint8_t type, std::uint32_t payloadLength,
                          std::uint16_t id, std::uint16_t sid)
{
    // Bytes 4 to 7 are not written below, so this fill is what makes them zero.
    std::fill(at, at + kAspPacketHeaderSize, std::uint8_t{0});
    at[0] = type;
    // The length takes three bytes, low byte first, so it must stay below 0x1000000: 0x012345 is
    // stored as 45 23 01.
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

// Needs the start mark already in place and length to be at least 12, since the trailer and body
// positions are found by subtracting from it.
void AspCloseFrame(std::uint8_t* frame, std::size_t length)
{
    std::uint8_t* trailer = frame + length - kAspFrameTrailerSize;
    AspWrite16(trailer, 0);
    AspWrite16(trailer + 2, kAspEndMark);
    AspWrite16(frame + 2, static_cast<std::uint16_t>(length));
    AspWrite16(frame + 4, 0);
    // Covers bytes 2 to 5, the length and the zeroed field after it, so both must be written
    // before this sum is taken.
    AspWrite16(frame + 6, AspChecksum(frame + 2, 4));
    // Sums the body alone, between header and trailer. An empty body (length 12) gives 0.
    AspWrite16(trailer, AspChecksum(frame + kAspFrameHeaderSize, length - kAspMinFrameSize));
}

namespace {

// Walks the packets of a body; true when the walk ends exactly at the trailer.
bool PacketsFillBody(const std::uint8_t* frame, std::size_t length)
{
    // With length 44 the body ends at 40: a packet with 8 payload bytes moves 8 to 28, an empty
    // one moves 28 to 40, and the walk succeeds. A packet starting on the last body byte still has
    // its first four bytes inside the frame, thanks to the trailer.
    const std::size_t bodyEnd = length - kAspFrameTrailerSize;
    std::size_t offset = kAspFrameHeaderSize;
    while (offset < bodyEnd)
        offset += kAspPacketHeaderSize + ASPPacket(frame + offset).PayloadLength();
    return offset == bodyEnd;
}

// One step of a walk: records the packet at offset and moves past it. Every packet takes at
// least a header, so a body that fits a frame never overflows the offsets.
inline void Step(const std::uint8_t* frame, std::size_t& offset, AspPacketOffsets& offsets, int& count)
{
    offsets.offset[count++] = static_cast<std::uint16_t>(offset);
    offset += kAspPacketHeaderSize + ASPPacket(frame + offset).PayloadLength();
}

// Callers have already found available to be below needed, so the unsigned difference cannot wrap.
int Missing(std::size_t needed, std::size_t available)
{
    return static_cast<int>(needed - available);
}

} // namespace

// Each pass settles one state, and the loop leaves only to wait for bytes or on a final state.
// Since 2 can also be a count of missing bytes (6 of 8 header bytes present), callers must tell
// the cases apart by state.
int AspParseFrame(const std::uint8_t* data, std::size_t available, int& state,
                  AspPacketOffsets* offsets)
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
            // The 16-bit cast wraps lengths below 12 to large values, so the single compare below
            // rejects them too: 5 becomes 65529.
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
            // The length was bounded in an earlier state and all its bytes are present now, so
            // reading the last two stays inside the data.
            state = AspRead16(data + length - 2) == kAspEndMark ? AspParsePackets : AspParseInvalid;
            break;
        }
        case AspParsePackets: {
            const std::size_t length = AspFrameLength(data);
            // Without offsets the same check runs but nothing is recorded.
            const bool filled = offsets ? AspWalkPackets(data, length, *offsets) : PacketsFillBody(data, length);
            state = filled ? AspParseComplete : AspParseInvalid;
            break;
        }
        default: // invalid or complete
            // The state stays final until the caller resets it; calling again without a reset
            // returns here at once.
            return 2;
        }
    }
}

bool AspWalkPackets(const std::uint8_t* frame, std::size_t length, AspPacketOffsets& offsets)
{
    const std::size_t bodyEnd = length - kAspFrameTrailerSize;
    std::size_t offset = kAspFrameHeaderSize;
    int count = 0;
    while (offset < bodyEnd)
        Step(frame, offset, offsets, count);
    // The count is stored even when the walk fails, so offsets may be used only if the result is
    // true. A 12-byte frame has no packets and succeeds with count 0.
    offsets.count = count;
    return offset == bodyEnd;
}

namespace {

// One walk while it runs, kept in locals by the walking functions.
struct Chain {
    const std::uint8_t* frame;
    std::uint16_t* record;
    std::size_t offset;
    std::size_t end;
    int count;
    // Gathers the top length byte of each packet; anything but zero fails the walk.
    unsigned high;

    explicit Chain(const AspFrameWalk& walk)
        : frame(walk.frame)
        , record(walk.offsets->offset)
        , offset(kAspFrameHeaderSize)
        , end(walk.length - kAspFrameTrailerSize)
        , count(0)
        , high(0)
    {
    }

    bool Running() const { return offset < end; }
    // Records the packet at offset and moves past it. Only the low 16 bits of the payload
    // length are on the chain of dependent loads (one load and one add); a packet with higher
    // bits would overrun any frame, so those are gathered apart and fail the walk at the end.
    void Step()
    {
        const std::uint8_t* packet = frame + offset;
        record[count++] = static_cast<std::uint16_t>(offset);
        high |= packet[3];
        // A length of 0x010005 advances by only 17 here, but leaves 1 in high. Each step is still
        // at least 12 bytes, so the walk ends and the records fit their array.
        offset += kAspPacketHeaderSize + AspRead16(packet + 1);
    }
    void Finish(AspFrameWalk& walk)
    {
        while (Running())
            Step();
        walk.offsets->count = count;
        walk.filled = offset == end && high == 0;
    }
};

// Takes turns until the shorter walk ends; Finish then runs what is left of the longer one and
// stores both results.
void WalkTwo(AspFrameWalk& first, AspFrameWalk& second)
{
    Chain a(first);
    Chain b(second);
    while (a.Running() && b.Running()) {
        a.Step();
        b.Step();
    }
    a.Finish(first);
    b.Finish(second);
}

void WalkThree(AspFrameWalk& first, AspFrameWalk& second, AspFrameWalk& third)
{
    Chain a(first);
    Chain b(second);
    Chain c(third);
    while (a.Running() && b.Running() && c.Running()) {
        a.Step();
        b.Step();
        c.Step();
    }
    // The two that may still run go on together.
    while (a.Running() && b.Running()) {
        a.Step();
        b.Step();
    }
    // At least one walk has ended by now, so at most one of the three pair loops does any work.
    while (b.Running() && c.Running()) {
        b.Step();
        c.Step();
    }
    while (a.Running() && c.Running()) {
        a.Step();
        c.Step();
    }
    a.Finish(first);
    b.Finish(second);
    c.Finish(third);
}

} // namespace

// Splits the walks into threes, then a pair, then a single: 5 go as 3 + 2, and 4 as 3 + 1. Each
// entry needs its own offsets, because the interleaved walks write them at the same time.
void AspWalkPackets(AspFrameWalk* walks, int count)
{
    int i = 0;
    for (; i + 2 < count; i += 3)
        WalkThree(walks[i], walks[i + 1], walks[i + 2]);
    for (; i + 1 < count; i += 2)
        WalkTwo(walks[i], walks[i + 1]);
    if (i < count) {
        Chain chain(walks[i]);
        chain.Finish(walks[i]);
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
    // Kept as an index, not a pointer, because resizing may move the storage.
    const std::size_t at = bytes_.size();
    bytes_.resize(at + kAspPacketHeaderSize);
    AspWritePacketHeader(bytes_.data() + at, type, static_cast<std::uint32_t>(payload.size()), id,
                         sid);
    bytes_.insert(bytes_.end(), payload.begin(), payload.end());
}

std::vector<std::uint8_t> AspFrameWriter::Finish()
{
    std::vector<std::uint8_t> frame = std::move(bytes_);
    // The trailer space must exist before closing, which writes into the last four bytes. One
    // packet with 5 payload bytes gives 8 + 12 + 5 + 4 = 29.
    frame.resize(frame.size() + kAspFrameTrailerSize);
    AspCloseFrame(frame.data(), frame.size());
    // The move gave the storage away, so the open header is rebuilt before the next AddPacket.
    bytes_.assign(kAspFrameHeaderSize, 0);
    AspWriteFrameHeader(bytes_.data());
    return frame;
}

} // namespace iocp
