/*
 * Checks the framing code from both sides: the bytes the writer produces, and what the scanner
 * accepts, skips or waits for. Small builders make frames, some with stated lengths that disagree
 * with their content; ScanAll runs a fresh scanner over them, and PacketAddresses reduces a frame
 * to id and sid pairs that are easy to compare. A frame here is an 8-byte header, packets with
 * 12-byte headers, and a 4-byte trailer. For long mixed streams the expected result comes from a
 * plain loop over the resumable parser.
 */
#include "IOCP/AspFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using iocp::ASPPacket;
using Bytes = std::vector<std::uint8_t>;

// One packet without payload: 8 + 12 + 4 = 24 bytes.
Bytes ReadFrame(std::uint16_t id, std::uint16_t sid)
{
    iocp::AspFrameWriter writer;
    writer.AddPacket(iocp::kAspTypeRead, id, sid);
    return writer.Finish();
}

// A frame whose body is `body` (no checks on it), with correct length and marks.
Bytes RawFrame(const Bytes& body, std::size_t length = 0)
{
    Bytes frame(iocp::kAspFrameHeaderSize);
    iocp::AspWriteFrameHeader(frame.data());
    frame.insert(frame.end(), body.begin(), body.end());
    // The trailer's space has to exist before the close, which is given the size of the whole
    // frame.
    frame.resize(frame.size() + iocp::kAspFrameTrailerSize);
    iocp::AspCloseFrame(frame.data(), frame.size());
    // Overwritten after the close, so the stated length can differ from the real size while the
    // header checksum stays as it was; 0 keeps the real length.
    if (length)
        iocp::AspWrite16(frame.data() + 2, static_cast<std::uint16_t>(length));
    return frame;
}

// The stated length goes into the header whatever the payload's size, so a packet can claim more
// or fewer bytes than it carries.
Bytes Packet(std::uint8_t type, std::uint16_t id, std::uint16_t sid, const Bytes& payload,
             std::uint32_t statedLength)
{
    Bytes packet(iocp::kAspPacketHeaderSize);
    iocp::AspWritePacketHeader(packet.data(), type, statedLength, id, sid);
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}

struct ScanResult {
    std::vector<Bytes> frames;
    std::size_t consumed = 0;
    // Counts skipped bytes, not whole frames: a bad start costs one byte and the search goes on at
    // the next.
    int rejected = 0;
};

ScanResult ScanAll(const Bytes& input)
{
    iocp::AspFrameScanner scanner;
    ScanResult result;
    result.consumed = scanner.Scan(input.data(), input.size(),
                                   [&](const std::uint8_t* frame, std::size_t length) {
                                       result.frames.emplace_back(frame, frame + length);
                                   });
    result.rejected = scanner.FramesRejected();
    return result;
}

// The walk is given no size and has to rely on the lengths inside the frame, so pass only frames
// that came from the writer or passed a scan.
std::vector<std::pair<int, int>> PacketAddresses(const Bytes& frame)
{
    std::vector<std::pair<int, int>> addresses;
    iocp::AspForEachPacket(frame.data(), [&](const ASPPacket& packet) {
        addresses.emplace_back(packet.Id(), packet.Sid());
    });
    return addresses;
}

TEST(AspFrameTest, ChecksumIsTheNegatedByteSum)
{
    const std::string abc = "abc";
    // 0x61 + 0x62 + 0x63 = 0x126, and 0x10000 - 0x126 = 0xFEDA.
    EXPECT_EQ(iocp::AspChecksum(reinterpret_cast<const std::uint8_t*>(abc.data()), 3), 0xFEDA);
    EXPECT_EQ(iocp::AspChecksum(nullptr, 0), 0);
    const Bytes ones(256, 0xFF); // sum 0xFF00
    EXPECT_EQ(iocp::AspChecksum(ones.data(), ones.size()), 0x0100);
}

TEST(AspFrameTest, ReadRequestMatchesTheWorkedExampleByteForByte)
{
    // The length 0x18 counts all 24 bytes. 0xFFE8 negates 0x18, the sum of bytes 2 to 5, so the
    // start mark is not summed; 0xFFDE negates 0x18 + 7 + 3 = 0x22, the sum of the body.
    const Bytes expected = {0xDA, 0xFE, 0x18, 0x00, 0x00, 0x00, 0xE8, 0xFF, 0x18, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x03, 0x00, 0xDE, 0xFF, 0xFE, 0xDA};
    EXPECT_EQ(ReadFrame(7, 3), expected);
}

TEST(AspFrameTest, PacketFieldsAreLittleEndianAndUnsigned)
{
    // Only the header is read, so the length may be stated without a payload. 0x1A splits into 2
    // in its low three bits and 0x18 above them; ids of 0xFFFF would read as -1 if they were
    // signed.
    const Bytes packet = Packet(0x1A, 0xFFFF, 0xFFFF, {}, 0x030201);
    const ASPPacket view(packet.data());
    EXPECT_EQ(view.Kind(), 2);
    EXPECT_EQ(view.ElementType(), 0x18);
    EXPECT_EQ(view.PayloadLength(), 0x030201u);
    EXPECT_EQ(view.Id(), 65535);
    EXPECT_EQ(view.Sid(), 65535);
}

TEST(AspFrameTest, PayloadCountDependsOnElementType)
{
    struct Row {
        int elementType;
        std::uint32_t length;
        int count;
    };
    // Bytes that do not fill an element are dropped: 9 bytes of 4-byte elements count 2, and 2
    // bytes count 0.
    const Row rows[] = {{0x08, 5, 5}, {0x10, 5, 2}, {0x18, 9, 2}, {0x20, 8, 2},
                        {0x18, 2, 0}, {0x28, 7, 7}, {0x00, 3, 3}, {0x38, 0, 0}};
    for (const Row& row : rows)
        EXPECT_EQ(iocp::AspPayloadCount(row.elementType, row.length), row.count)
            << "element type " << row.elementType << " length " << row.length;
}

TEST(AspFrameTest, AcceptsAndRejectsFramesByTheRules)
{
    const Bytes fullPayload(iocp::kAspMaxPayloadSize, 0x11);
    struct Row {
        const char* name;
        Bytes input;
        std::size_t frames;
        std::size_t packetsInFirst;
    };
    Bytes badChecksums = ReadFrame(7, 3);
    // Offset 6 is the header's checksum and offset 20, four bytes before the end, the trailer's.
    // The frame is still expected: a wrong checksum does not reject it.
    badChecksums[6] ^= 0x55;
    badChecksums[20] ^= 0x55;
    Bytes emptyPackets;
    // 342 * 12 = 4104 bytes of body make a frame of 4116; one more packet would need 4128, past
    // the largest frame of 4120.
    for (int i = 0; i < 342; ++i) {
        const Bytes packet = Packet(iocp::kAspTypeRead, 1, static_cast<std::uint16_t>(i), {}, 0);
        emptyPackets.insert(emptyPackets.end(), packet.begin(), packet.end());
    }
    Bytes strayBytes = emptyPackets;
    // The frame is now exactly 4120 bytes, a length that is allowed, so only the four bytes too
    // few for a packet header can reject it.
    strayBytes.insert(strayBytes.end(), {0, 0, 0, 0});
    Bytes length11 = RawFrame({}, 11);
    // 4097 + 12 + 12 = 4121, one past the limit, with everything else consistent.
    Bytes length4121 = RawFrame(Packet(0x19, 1, 1, Bytes(4097, 0), 4097));
    const Row rows[] = {
        {"empty body", RawFrame({}), 1, 0},
        {"largest frame", RawFrame(Packet(0x19, 1, 1, fullPayload, 4096)), 1, 1},
        {"wrong checksums", badChecksums, 1, 1},
        {"element type 16", RawFrame(Packet(0x12, 1, 2, {1, 2}, 2)), 1, 1},
        {"length 11", length11, 0, 0},
        {"length 4121", length4121, 0, 0},
        {"packet past the body", RawFrame(Packet(0x19, 1, 1, {1, 2, 3, 4}, 5)), 0, 0},
        {"packet short of the body", RawFrame(Packet(0x19, 1, 1, {1, 2, 3, 4}, 3)), 0, 0},
        {"half a packet header", RawFrame(Bytes(6, 0)), 0, 0},
        {"most packets a frame holds", RawFrame(emptyPackets), 1, 342},
        {"most packets and a stray header start", RawFrame(strayBytes), 0, 0},
    };
    for (const Row& row : rows) {
        const ScanResult result = ScanAll(row.input);
        // Stops the test on a wrong count, since the checks below index the first frame.
        ASSERT_EQ(result.frames.size(), row.frames) << row.name;
        if (row.frames) {
            EXPECT_EQ(result.frames[0], row.input) << row.name;
            EXPECT_EQ(PacketAddresses(result.frames[0]).size(), row.packetsInFirst) << row.name;
        }
    }
    EXPECT_EQ(length4121.size(), 4121u);
}

TEST(AspFrameTest, RejectedFrameResumesOneByteAfterItsStart)
{
    // A frame whose only packet claims one byte more than the body holds hides a valid frame
    // inside its body: the scanner must find that one after dropping one byte.
    const Bytes inner = ReadFrame(9, 4);
    // The 24 bytes of the inner frame are stated as 25.
    Bytes body = Packet(0x19, 1, 1, inner, static_cast<std::uint32_t>(inner.size() + 1));
    const Bytes outer = RawFrame(body);
    const ScanResult result = ScanAll(outer);
    ASSERT_EQ(result.frames.size(), 1u);
    EXPECT_EQ(result.frames[0], inner);
    EXPECT_EQ(PacketAddresses(result.frames[0]), (std::vector<std::pair<int, int>>{{9, 4}}));
}

TEST(AspFrameTest, SkipsGarbageByteByByteBeforeAFrame)
{
    struct Row {
        Bytes garbage;
        int rejected;
    };
    // 00 DA FE: "00 DA" is no start mark, "DA FE" is one but its length (FE DA) is out of
    // range, "FE DA" is none: three bytes skipped, each counted.
    const Row rows[] = {{{0x00, 0xDA, 0xFE}, 3}, {{0x55}, 1}, {{0xDA, 0xDA, 0xFE, 0x00}, 4}, {{}, 0}};
    for (const Row& row : rows) {
        Bytes input = row.garbage;
        const Bytes frame = ReadFrame(7, 3);
        input.insert(input.end(), frame.begin(), frame.end());
        const ScanResult result = ScanAll(input);
        ASSERT_EQ(result.frames.size(), 1u);
        EXPECT_EQ(result.frames[0], frame);
        EXPECT_EQ(result.rejected, row.rejected);
        EXPECT_EQ(result.consumed, input.size());
    }
}

TEST(AspFrameTest, FrameArrivingInPiecesIsFoundOnceWhole)
{
    iocp::AspFrameWriter writer;
    writer.AddPacket(iocp::kAspTypeWriteInts, 5, 6, Bytes{1, 0, 0, 0, 2, 0, 0, 0});
    writer.AddPacket(iocp::kAspTypeRead, 7, 8);
    const Bytes frame = writer.Finish();
    iocp::AspFrameScanner scanner;
    Bytes buffer;
    int found = 0;
    std::size_t offset = 0;
    // The frame has 8 + 20 + 12 + 4 = 44 bytes, so the pieces are 1, 7 and 36: the first cuts the
    // start mark in two, the second completes the header.
    for (std::size_t piece : {std::size_t{1}, std::size_t{7}, frame.size() - 8}) {
        EXPECT_EQ(found, 0);
        buffer.insert(buffer.end(), frame.begin() + static_cast<long>(offset),
                      frame.begin() + static_cast<long>(offset + piece));
        offset += piece;
        const std::size_t consumed = scanner.Scan(
            buffer.data(), buffer.size(), [&](const std::uint8_t*, std::size_t) { ++found; });
        // Only consumed bytes go; a partial frame has to stay at the front so that the next piece
        // joins it.
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<long>(consumed));
    }
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(scanner.FramesRejected(), 0);
}

// The frames, rejected bytes and consumed bytes of the resumable parser alone, byte by byte.
ScanResult ResumableScan(const Bytes& input)
{
    ScanResult result;
    int state = iocp::AspParseStart;
    std::size_t position = 0;
    std::size_t needed = 1;
    while (input.size() - position >= needed) {
        const std::size_t available = input.size() - position;
        const int answer = iocp::AspParseFrame(input.data() + position, available, state);
        if (state == iocp::AspParseInvalid) {
            ++result.rejected;
            ++position;
        } else if (state == iocp::AspParseComplete) {
            const std::size_t length = iocp::AspFrameLength(input.data() + position);
            result.frames.emplace_back(input.begin() + long(position), input.begin() + long(position + length));
            position += length;
        } else {
            needed = available + std::size_t(answer);
            // A frame cut short is neither rejected nor consumed: the position stays at its start.
            break;
        }
        // The state belongs to one start position, so it begins anew once the position has moved.
        state = iocp::AspParseStart;
        needed = 1;
    }
    result.consumed = position;
    return result;
}

// Whole frames are checked several at a time; the outcome must be the resumable parser's: the
// same frames, each handed on with its own packets, the same bytes skipped and consumed.
TEST(AspFrameTest, RunsOfWholeFramesMatchTheResumableParser)
{
    const Bytes good = ReadFrame(7, 3);
    iocp::AspFrameWriter writer;
    // Payloads of 0 to 8 bytes put the packets at uneven offsets.
    for (std::uint16_t i = 0; i < 30; ++i)
        writer.AddPacket(0x1A, i, 1, Bytes(i % 9, 1));
    const Bytes big = writer.Finish();
    const Bytes overrun = RawFrame(Packet(0x19, 1, 1, {1, 2, 3, 4}, 5));
    Bytes highLength = RawFrame(Packet(0x19, 1, 1, {1, 2, 3, 4}, 4));
    highLength[8 + 3] = 1; // a payload length of 65540: past any frame
    const Bytes garbage = {0x00, 0xDA, 0xFE, 0x55};
    const std::vector<Bytes> pieces = {good, big, overrun, highLength, garbage, RawFrame({})};

    std::vector<Bytes> streams;
    for (const Bytes& bad : {overrun, highLength, garbage})
        for (std::size_t at = 0; at < 8; ++at) { // the bad piece at every place of a run
            Bytes stream;
            for (std::size_t i = 0; i < 8; ++i) {
                const Bytes& piece = i == at ? bad : (i % 2 ? big : good);
                stream.insert(stream.end(), piece.begin(), piece.end());
            }
            streams.push_back(stream);
        }
    std::uint32_t seed = 12345;
    for (int s = 0; s < 200; ++s) {
        Bytes stream;
        for (int i = 0; i < 12; ++i) {
            // The fixed seed and the wrap at 32 bits give the same streams on each run.
            seed = seed * 1664525u + 1013904223u;
            const Bytes& piece = pieces[(seed >> 16) % pieces.size()];
            stream.insert(stream.end(), piece.begin(), piece.end());
        }
        // The shortest piece has 4 bytes, so 12 pieces hold at least 48 and cutting up to 29
        // cannot go below zero.
        stream.resize(stream.size() - (seed >> 8) % 30); // often a frame cut short at the end
        streams.push_back(stream);
    }
    for (const Bytes& stream : streams) {
        iocp::AspFrameScanner scanner;
        ScanResult result;
        result.consumed = scanner.Scan(stream.data(), stream.size(), [&](const std::uint8_t* frame, std::size_t length) {
            result.frames.emplace_back(frame, frame + length);
            std::vector<std::pair<int, int>> handed;
            // Asked inside the callback, while this frame is the one being handed on, and compared
            // with a plain walk of its copy.
            scanner.ForEachPacket(frame, [&](const ASPPacket& p) { handed.emplace_back(p.Id(), p.Sid()); });
            EXPECT_EQ(handed, PacketAddresses(result.frames.back()));
        });
        result.rejected = scanner.FramesRejected();
        const ScanResult expected = ResumableScan(stream);
        ASSERT_EQ(result.frames, expected.frames);
        EXPECT_EQ(result.rejected, expected.rejected);
        EXPECT_EQ(result.consumed, expected.consumed);
        EXPECT_EQ(scanner.FramesReceived(), int(expected.frames.size()));
    }
}

TEST(AspFrameTest, WriterSplitsNothingAndKeepsPacketOrder)
{
    iocp::AspFrameWriter writer;
    for (std::uint16_t id = 1; id <= 3; ++id)
        writer.AddPacket(iocp::kAspTypeRead, id, static_cast<std::uint16_t>(id * 10));
    const Bytes frame = writer.Finish();
    EXPECT_EQ(frame.size(), 8u + 3 * 12 + 4);
    EXPECT_EQ(PacketAddresses(frame), (std::vector<std::pair<int, int>>{{1, 10}, {2, 20}, {3, 30}}));
    // Finish leaves the writer empty, with no packet carried into a next frame.
    EXPECT_TRUE(writer.IsEmpty());
}

} // namespace
