#pragma once

// Reads the binary serialization written by BinaryWriter. Every read checks the bytes left, so
// a truncated or hostile input makes the reader fail (and stay failed) instead of reading past
// the end; lengths and counts larger than the bytes that could follow are refused.
// Not thread-safe; one reader per input.

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

class BinaryReader {
public:
    explicit BinaryReader(std::string_view bytes) : bytes_(bytes) {}

    bool Byte(std::uint8_t& value);
    bool Bool(bool& value);
    bool Int32(std::int32_t& value);
    bool Int64(std::int64_t& value);
    // A packed count; refused when more than maxCount.
    bool PackedCount(std::size_t& count, std::size_t maxCount);
    bool String(std::string& text);
    // A tagged value read as an int: void gives 0; int, bool, int64 and double are converted;
    // other types are refused.
    bool IntValue(std::int32_t& value);

    // "data" at the current position.
    bool BeginEnvelope();
    // "end\0" and the byte count from "data" through it. Bytes after the envelope are ignored.
    bool EndEnvelope();

    bool Ok() const { return ok_; }
    std::size_t Remaining() const { return bytes_.size() - position_; }

private:
    bool take(std::size_t size, std::string_view& out);
    bool littleEndian(int size, std::uint64_t& value);
    bool fail();

    std::string_view bytes_;
    std::size_t position_ = 0;
    std::size_t envelopeStart_ = 0;
    bool ok_ = true;
};

} // namespace base
