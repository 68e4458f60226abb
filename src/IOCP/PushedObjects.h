#pragma once

#include "IOCP/ObjectKey.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace iocp {

// The objects a peer sent unasked, each with its last push. An object pushed within the bound may
// be left unread, its pushes keeping its value current; once none came for the bound it is read
// again, so that nothing is taken as pushed for good. An object pushed earlier is remembered until
// room is needed: its value cannot be told from a push, so it passes no write whose acknowledge
// may still come. Object 0 is never taken as pushed: a hung peer's network side may answer it.
// Not thread-safe.
class PushedObjects {
public:
    // Objects remembered at most (the rest are read as any other).
    static constexpr std::size_t kMax = 4096;

    explicit PushedObjects(int boundMs) : boundMs_(boundMs) {}

    // A value of key came at tick now that answers nothing.
    void Note(std::uint32_t key, std::uint32_t now);
    // Whether key was pushed within the bound before now.
    bool Contains(std::uint32_t key, std::uint32_t now) const;
    // Whether key was ever pushed, as far as it is remembered.
    bool Known(std::uint32_t key) const { return !lastPush_.empty() && lastPush_.contains(key); }

private:
    void ForgetOlderThanBound(std::uint32_t now);

    const int boundMs_;
    std::unordered_map<std::uint32_t, std::uint32_t> lastPush_; // object -> tick of its last push
};

} // namespace iocp
