#pragma once

#include "IOCP/DistinctKeys.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace iocp {

// The objects a peer sends unasked, and the witness of a read of one: a read of an object the peer
// never pushed, whose answer it cannot send unasked. Object 0 is never a witness: a hung peer's
// network side may answer it. Not thread-safe.
class PushedObjects {
public:
    // Objects remembered as pushed, at most (the rest count as answers).
    static constexpr std::size_t kMax = 4096;
    // Objects last read, from which a witness is taken.
    static constexpr std::size_t kWitnesses = 8;

    void Note(std::uint32_t key);
    bool Contains(std::uint32_t key) const { return keys_.Size() != 0 && keys_.Contains(key); }
    // A read of key left.
    void Read(std::uint32_t key);
    // The witness to add to a frame whose packets begin at `packets`, the last of them `lastAt`
    // bytes on, when that is a read of a pushed object: the newest object read that the peer
    // never pushed, in this frame or before.
    std::optional<std::uint32_t> WitnessAfter(const std::uint8_t* packets, std::size_t lastAt) const;

private:
    bool CanWitness(std::uint32_t key, std::uint32_t read) const;

    DistinctKeys keys_;
    std::array<std::uint32_t, kWitnesses> read_{};
    std::size_t reads_ = 0;
};

} // namespace iocp
