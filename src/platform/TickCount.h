#pragma once

#include <cstdint>

namespace platform {

// Milliseconds of a monotonic clock as a wrapping 32-bit counter. Compare two ticks by their
// signed difference, never by their order. Thread-safe.
std::uint32_t TickCount();

// The signed distance from `earlier` to `later`, correct across the counter's wrap.
inline std::int32_t TickDiff(std::uint32_t later, std::uint32_t earlier)
{
    return static_cast<std::int32_t>(later - earlier);
}

} // namespace platform
