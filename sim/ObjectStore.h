#pragma once

#include "sim/SimObject.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace sim {

// The objects of one simulated device. Thread-safe.
class ObjectStore {
public:
    enum WriteResult { Written, NoSuchObject, WrongType };

    void Put(const SimObject& object);
    std::optional<SimObject> Read(std::uint16_t id, std::uint16_t sid) const;
    // Stores the values of a write; the element type must be the object's.
    WriteResult Write(std::uint16_t id, std::uint16_t sid, int elementType,
                      const std::uint8_t* payload, std::size_t size);
    std::size_t Size() const;

private:
    mutable std::mutex lock_;
    std::unordered_map<std::uint32_t, SimObject> objects_;
};

} // namespace sim
