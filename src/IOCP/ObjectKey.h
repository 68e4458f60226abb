#pragma once

#include <cstdint>

namespace iocp {

// An object's key in the link's records: id | sid << 16.
constexpr std::uint32_t ObjectKey(std::uint16_t id, std::uint16_t sid)
{
    return static_cast<std::uint32_t>(id) | static_cast<std::uint32_t>(sid) << 16;
}
constexpr std::uint16_t IdOfKey(std::uint32_t key) { return static_cast<std::uint16_t>(key); }
constexpr std::uint16_t SidOfKey(std::uint32_t key) { return static_cast<std::uint16_t>(key >> 16); }
// Object 0 names the peer's network side, which may answer while the peer itself is hung.
constexpr bool OfObjectZero(std::uint32_t key) { return IdOfKey(key) == 0; }

} // namespace iocp
