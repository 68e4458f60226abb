// Feeds arbitrary bytes to the frame scanner, whole and in pieces, and checks that both find the
// same frames as the resumable parser alone, that every frame found is well formed and that
// nothing reads outside the input.
#include "IOCP/AspFrame.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using Frames = std::vector<std::vector<std::uint8_t>>;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void Inspect(const iocp::AspFrameScanner& scanner, const std::uint8_t* frame, std::size_t length,
             Frames& found)
{
    std::vector<const std::uint8_t*> recorded;
    scanner.ForEachPacket(frame, [&](const iocp::ASPPacket& packet) { recorded.push_back(packet.Bytes()); });
    std::size_t walked = 0;
    Check(length >= static_cast<std::size_t>(iocp::kAspMinFrameSize));
    Check(length <= static_cast<std::size_t>(iocp::kAspMaxFrameSize));
    Check(iocp::AspFrameLength(frame) == length);
    std::size_t end = iocp::kAspFrameHeaderSize;
    iocp::AspForEachPacket(frame, [&](const iocp::ASPPacket& packet) {
        Check(packet.Bytes() == frame + end);
        Check(walked < recorded.size() && recorded[walked++] == packet.Bytes());
        end += packet.Size();
        const int count = iocp::AspPayloadCount(packet);
        Check(count >= 0 && static_cast<std::uint32_t>(count) <= packet.PayloadLength());
    });
    Check(end == length - iocp::kAspFrameTrailerSize);
    Check(walked == recorded.size());
    found.emplace_back(frame, frame + length);
}

Frames ScanWhole(const std::uint8_t* data, std::size_t size)
{
    Frames found;
    iocp::AspFrameScanner scanner;
    const std::size_t consumed = scanner.Scan(
        data, size, [&](const std::uint8_t* frame, std::size_t length) { Inspect(scanner, frame, length, found); });
    Check(consumed <= size);
    return found;
}

// Offers the input in pieces whose sizes come from the input itself, keeping unconsumed bytes
// as a reader of a socket does.
Frames ScanInPieces(const std::uint8_t* data, std::size_t size)
{
    Frames found;
    iocp::AspFrameScanner scanner;
    std::vector<std::uint8_t> buffer;
    std::size_t offset = 0;
    while (offset < size) {
        const std::size_t piece = std::min<std::size_t>(size - offset, 1 + data[offset] % 97);
        buffer.insert(buffer.end(), data + offset, data + offset + piece);
        offset += piece;
        const std::size_t consumed =
            scanner.Scan(buffer.data(), buffer.size(), [&](const std::uint8_t* frame, std::size_t length) {
                Inspect(scanner, frame, length, found);
            });
        Check(consumed <= buffer.size());
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<long>(consumed));
    }
    return found;
}

// The frames of the resumable parser alone, byte by byte.
Frames ScanResumable(const std::uint8_t* data, std::size_t size)
{
    Frames found;
    int state = iocp::AspParseStart;
    std::size_t position = 0;
    std::size_t needed = 1;
    while (size - position >= needed) {
        const std::size_t available = size - position;
        const int answer = iocp::AspParseFrame(data + position, available, state);
        if (state == iocp::AspParseInvalid) {
            ++position;
        } else if (state == iocp::AspParseComplete) {
            const std::size_t length = iocp::AspFrameLength(data + position);
            found.emplace_back(data + position, data + position + length);
            position += length;
        } else {
            needed = available + static_cast<std::size_t>(answer);
            continue;
        }
        state = iocp::AspParseStart;
        needed = 1;
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Copies, so that the sanitizers see reads past the end of exactly this input.
    const std::vector<std::uint8_t> input(data, data + size);
    const Frames whole = ScanWhole(input.data(), input.size());
    const Frames pieces = ScanInPieces(input.data(), input.size());
    Check(whole == pieces);
    Check(whole == ScanResumable(input.data(), input.size()));
    return 0;
}
