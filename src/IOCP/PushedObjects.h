#pragma once

#include "IOCP/DistinctKeys.h"
#include "IOCP/ObjectKey.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

namespace iocp {

// The objects a peer sends unasked, which the link never reads: a read of one would be answered
// by a value nobody can tell from a push. In its place goes a read of a witness, an object read
// before that the peer never pushed, so that the peer still shows it works. Object 0 is never
// taken as pushed nor as a witness: a hung peer's network side may answer it. Not thread-safe.
class PushedObjects {
public:
    // Objects remembered as pushed, at most (the rest are read as any other).
    static constexpr std::size_t kMax = 4096;
    // Objects last read, from which a witness is taken.
    static constexpr std::size_t kWitnesses = 8;

    // A value of key came that answers nothing: pushed, unless a read of it is on its way or owed.
    void Note(std::uint32_t key);
    bool Contains(std::uint32_t key) const { return keys_.Size() != 0 && keys_.Contains(key); }
    // The object to read when key is asked for: key, or a witness when the peer pushes key (none
    // when no object can witness). The read returned is on its way until Done.
    std::optional<std::uint32_t> ReadInPlaceOf(std::uint32_t key);
    // A read of key left.
    void Left(std::uint32_t key);
    // A read of key was answered or passed, or found no room.
    void Done(std::uint32_t key);

private:
    std::optional<std::uint32_t> Witness() const;

    DistinctKeys keys_;
    std::unordered_map<std::uint32_t, std::uint32_t> unanswered_; // reads on their way or owed, by object
    std::array<std::uint32_t, kWitnesses> read_{};
    std::size_t reads_ = 0;
};

} // namespace iocp
