#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace iocp {

// A growable memory stream over a byte buffer it owns: bytes are written at the position, the
// size may run ahead of the position. Not thread-safe: its owner serialises access.
class BufferStream {
public:
    virtual ~BufferStream() = default;

    // Writes n bytes at the position; when they do not fit, the size first grows to
    // size + n + 256.
    void Put(const void* data, std::size_t n);
    // A position beyond the size first sets the size to pos + 256.
    void Seek(std::size_t pos);
    // Sets the size; the capacity never shrinks, the position is limited to the new size.
    void SetSize(std::size_t size);
    // Frees the buffer: an empty stream.
    void Clear();

    // Hands the bytes up to the position over to `into` (whose old storage the stream keeps,
    // emptied), so that steady traffic reuses two buffers instead of allocating.
    void TakeBuffer(std::vector<std::uint8_t>& into);
    // Makes `buffer` the stream's storage, positioned at 0.
    void SetBuffer(std::vector<std::uint8_t>&& buffer);

    std::size_t GetPos() const { return pos_; }
    std::size_t GetSize() const { return buffer_.size(); }
    bool IsEmpty() const { return buffer_.empty(); }
    std::uint8_t* Data() { return buffer_.data(); }
    const std::uint8_t* Data() const { return buffer_.data(); }

private:
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
};

} // namespace iocp
