/*
 * Keeps a write position within an owned byte vector, growing the vector ahead of the position and
 * trading whole vectors with callers to avoid copies.
 */
#include "IOCP/BufferStream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace iocp {

namespace {
constexpr std::size_t kGrowthSlack = 256;
}

void BufferStream::Put(const void* data, std::size_t n)
{
    // With size 100, position 90 and n = 20, the size becomes 376 and the position 110.
    if (buffer_.size() - pos_ < n)
        buffer_.resize(buffer_.size() + n + kGrowthSlack);
    if (n)
        std::memcpy(buffer_.data() + pos_, data, n);
    pos_ += n;
}

void BufferStream::Seek(std::size_t pos)
{
    if (pos > buffer_.size())
        buffer_.resize(pos + kGrowthSlack);
    pos_ = pos;
}

void BufferStream::SetSize(std::size_t size)
{
    buffer_.resize(size);
    pos_ = std::min(pos_, size);
}

void BufferStream::Clear()
{
    std::vector<std::uint8_t>().swap(buffer_);
    pos_ = 0;
}

void BufferStream::TakeBuffer(std::vector<std::uint8_t>& into)
{
    // Cuts off the growth slack, so only written bytes are handed over.
    buffer_.resize(pos_);
    into.clear();
    std::swap(into, buffer_);
    pos_ = 0;
}

void BufferStream::SetBuffer(std::vector<std::uint8_t>&& buffer)
{
    buffer_ = std::move(buffer);
    pos_ = 0;
}

} // namespace iocp
