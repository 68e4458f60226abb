/*
 * Appends values to one growing buffer, low byte first, in the form BinaryReader expects.
 * BeginEnvelope must come before EndEnvelope, and envelopes cannot nest, since one start position
 * is kept.
 */
#include "base/BinaryWriter.h"

#include "base/BinaryFormat.h"

#include <cstring>

namespace base {

void BinaryWriter::littleEndian(std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void BinaryWriter::Byte(std::uint8_t value) { bytes_.push_back(static_cast<char>(value)); }

void BinaryWriter::Int16(std::int16_t value) { littleEndian(static_cast<std::uint16_t>(value), 2); }

void BinaryWriter::Int32(std::int32_t value) { littleEndian(static_cast<std::uint32_t>(value), 4); }

void BinaryWriter::Int64(std::int64_t value) { littleEndian(static_cast<std::uint64_t>(value), 8); }

void BinaryWriter::Double(double value)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    littleEndian(bits, 8);
}

void BinaryWriter::PackedCount(std::size_t count)
{
    // The count is stored plus one: 253 becomes the single byte 254, while 254 would become 255,
    // the mark itself, and so takes the mark and four bytes.
    const std::size_t stored = count + 1;
    if (stored < kPackedLongMark) {
        Byte(static_cast<std::uint8_t>(stored));
        return;
    }
    Byte(kPackedLongMark);
    littleEndian(static_cast<std::uint32_t>(stored), 4);
}

void BinaryWriter::String(std::string_view text)
{
    // Up to 126 bytes the length fits in one byte; from 127 on the mark and four bytes precede the
    // text.
    if (text.size() < kShortStringLimit) {
        Byte(static_cast<std::uint8_t>(text.size()));
    } else {
        Byte(kPackedLongMark);
        littleEndian(static_cast<std::uint32_t>(text.size()), 4);
    }
    bytes_.append(text);
}

void BinaryWriter::IntValue(std::int32_t value)
{
    PackedCount(kValueTypeInt);
    Int32(value);
}

void BinaryWriter::BeginEnvelope()
{
    envelopeStart_ = bytes_.size();
    bytes_.append(kEnvelopeStart);
}

void BinaryWriter::EndEnvelope()
{
    bytes_.append(kEnvelopeEnd);
    // The size is taken after the end mark and before the count is appended, so it covers both
    // marks but not itself.
    Int32(static_cast<std::int32_t>(bytes_.size() - envelopeStart_));
}

} // namespace base
