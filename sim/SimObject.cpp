/*
 * Builds parameter objects from typed values: each factory pairs an element type code with the
 * value's raw bytes, numbers keeping the host's byte order.
 */
#include "sim/SimObject.h"

#include <cstring>

namespace sim {

namespace {
template <typename T>
std::vector<std::uint8_t> Bytes(const std::vector<T>& values)
{
    std::vector<std::uint8_t> bytes(values.size() * sizeof(T));
    // An empty vector may give a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (!bytes.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}
} // namespace

SimObject SimObject::Ints(std::uint16_t id, std::uint16_t sid, const std::vector<std::int32_t>& values)
{
    return {id, sid, 0x18, Bytes(values)};
}

SimObject SimObject::Floats(std::uint16_t id, std::uint16_t sid, const std::vector<float>& values)
{
    return {id, sid, 0x20, Bytes(values)};
}

SimObject SimObject::Text(std::uint16_t id, std::uint16_t sid, const std::string& text)
{
    return {id, sid, 0x08, std::vector<std::uint8_t>(text.begin(), text.end())};
}

} // namespace sim
