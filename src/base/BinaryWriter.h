#pragma once

// Writes the binary serialization of the settings and identity files: little-endian numbers,
// packed counts, length-prefixed strings, tagged values and the "data" ... "end\0" envelope
// with its trailing byte count. Not thread-safe; one writer per file being built.

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

class BinaryWriter {
public:
    void Byte(std::uint8_t value);
    void Bool(bool value) { Byte(value ? 1 : 0); }
    void Int16(std::int16_t value);
    void Int32(std::int32_t value);
    void Int64(std::int64_t value);
    void Double(double value);
    // n + 1 in one byte when below 255, else FF and the uint32 n + 1.
    void PackedCount(std::size_t count);
    // The length in one byte when below 127, else FF and the uint32 length; then the bytes.
    void String(std::string_view text);
    // A tagged value holding an int (type id 1).
    void IntValue(std::int32_t value);
    void Raw(std::string_view bytes) { bytes_.append(bytes); }

    // "data" at the start of the envelope.
    void BeginEnvelope();
    // "end\0" and the count of bytes from "data" through "end\0".
    void EndEnvelope();

    const std::string& Bytes() const { return bytes_; }
    std::string Take() { return std::move(bytes_); }

private:
    void littleEndian(std::uint64_t value, int size);

    std::string bytes_;
    std::size_t envelopeStart_ = 0;
};

} // namespace base
