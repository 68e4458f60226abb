/*
 * Walks once through a byte view, with every read going through take, which checks the bytes left
 * and moves the position. The first failure clears ok_ for good, so a caller may chain reads and
 * check Ok at the end. The view is not owned: its bytes must outlive the reader.
 */
#include "base/BinaryReader.h"

#include "base/BinaryFormat.h"

#include <cstring>

namespace base {

bool BinaryReader::fail()
{
    ok_ = false;
    return false;
}

bool BinaryReader::take(std::size_t size, std::string_view& out)
{
    // Comparing with the bytes left, rather than adding size to the position, cannot overflow. A
    // refused read leaves the position where it was.
    if (!ok_ || size > Remaining())
        return fail();
    out = bytes_.substr(position_, size);
    position_ += size;
    return true;
}

bool BinaryReader::littleEndian(int size, std::uint64_t& value)
{
    std::string_view raw;
    if (!take(static_cast<std::size_t>(size), raw))
        return false;
    value = 0;
    // Goes from the last byte down, so the first ends up lowest: bytes 2C 01 give 0x01, then
    // 0x012C, which is 300.
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(raw[static_cast<std::size_t>(i)]);
    return true;
}

bool BinaryReader::Byte(std::uint8_t& value)
{
    std::uint64_t raw = 0;
    if (!littleEndian(1, raw))
        return false;
    value = static_cast<std::uint8_t>(raw);
    return true;
}

bool BinaryReader::Bool(bool& value)
{
    std::uint8_t raw = 0;
    if (!Byte(raw))
        return false;
    value = raw != 0;
    return true;
}

bool BinaryReader::Int32(std::int32_t& value)
{
    std::uint64_t raw = 0;
    if (!littleEndian(4, raw))
        return false;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
    return true;
}

bool BinaryReader::Int64(std::int64_t& value)
{
    std::uint64_t raw = 0;
    if (!littleEndian(8, raw))
        return false;
    value = static_cast<std::int64_t>(raw);
    return true;
}

bool BinaryReader::PackedCount(std::size_t& count, std::size_t maxCount)
{
    std::uint8_t first = 0;
    if (!Byte(first))
        return false;
    std::uint64_t stored = first;
    if (first == kPackedLongMark && !littleEndian(4, stored))
        return false;
    // The stored number is the count plus one, so byte 6 means 5, and 0 is refused before the
    // subtraction could wrap.
    if (stored == 0 || stored - 1 > maxCount)
        return fail();
    count = static_cast<std::size_t>(stored - 1);
    return true;
}

bool BinaryReader::String(std::string& text)
{
    std::uint8_t first = 0;
    if (!Byte(first))
        return false;
    std::uint64_t length = first;
    if (first == kPackedLongMark && !littleEndian(4, length))
        return false;
    std::string_view raw;
    // A string's length is stored as it is, without the added one of PackedCount. It is checked
    // before the text is copied, so a huge claimed length allocates nothing.
    if (length > Remaining() || !take(static_cast<std::size_t>(length), raw))
        return fail();
    text.assign(raw);
    return true;
}

bool BinaryReader::IntValue(std::int32_t& value)
{
    std::size_t type = 0;
    if (!PackedCount(type, kValueTypeBool))
        return false;
    switch (type) {
    case kValueTypeVoid:
        value = 0;
        return true;
    case kValueTypeInt:
        return Int32(value);
    case kValueTypeBool: {
        bool flag = false;
        if (!Bool(flag))
            return false;
        value = flag ? 1 : 0;
        return true;
    }
    case kValueTypeInt64: {
        std::int64_t wide = 0;
        if (!Int64(wide))
            return false;
        value = static_cast<std::int32_t>(wide);
        return true;
    }
    case kValueTypeDouble: {
        std::int64_t bits = 0;
        if (!Int64(bits))
            return false;
        double real = 0;
        std::memcpy(&real, &bits, sizeof real);
        // Written as a negated range so that NaN fails too; converting a value outside the range
        // of int would be undefined. Fractions are dropped toward zero, so 2.9 gives 2.
        if (!(real > -2147483648.0 && real < 2147483648.0))
            return fail();
        value = static_cast<std::int32_t>(real);
        return true;
    }
    default:
        return fail();
    }
}

bool BinaryReader::BeginEnvelope()
{
    envelopeStart_ = position_;
    std::string_view mark;
    if (!take(kEnvelopeStart.size(), mark) || mark != kEnvelopeStart)
        return fail();
    return true;
}

bool BinaryReader::EndEnvelope()
{
    std::string_view mark;
    if (!take(kEnvelopeEnd.size(), mark) || mark != kEnvelopeEnd)
        return fail();
    // Taken before the count is read, so the count's own four bytes are left out: 10 bytes of
    // content give 4 + 10 + 4 = 18.
    const auto expected = position_ - envelopeStart_;
    std::int32_t count = 0;
    if (!Int32(count) || count < 0 || static_cast<std::size_t>(count) != expected)
        return fail();
    return true;
}

} // namespace base
