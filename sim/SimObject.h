#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// One parameter object of a simulated device: its address, element type (the frame protocol's
// 0x08 bytes, 0x18 32-bit integers, 0x20 32-bit floats) and its value as little-endian bytes.
struct SimObject {
    std::uint16_t id = 0;
    std::uint16_t sid = 0;
    int elementType = 0x18;
    std::vector<std::uint8_t> value;

    static SimObject Ints(std::uint16_t id, std::uint16_t sid, const std::vector<std::int32_t>& values);
    static SimObject Floats(std::uint16_t id, std::uint16_t sid, const std::vector<float>& values);
    static SimObject Text(std::uint16_t id, std::uint16_t sid, const std::string& text);
};

inline std::uint32_t SimObjectKey(std::uint16_t id, std::uint16_t sid)
{
    return id | (static_cast<std::uint32_t>(sid) << 16);
}

} // namespace sim
