#pragma once

#include "IOCP/LoadDescription.h"

#include <cstddef>
#include <cstdint>

namespace iocp::test {

// A peer's description for the tests: the objects (id, 1) to (id, count).
class DescribedRange final : public LoadDescription {
public:
    DescribedRange(std::uint16_t id, std::uint16_t count) : id_(id), count_(count) {}
    bool Describes(std::uint32_t key) const override
    {
        const std::uint32_t sid = key >> 16;
        return (key & 0xFFFF) == id_ && sid >= 1 && sid <= count_;
    }
    std::size_t Count() const override { return count_; }

private:
    std::uint16_t id_;
    std::uint16_t count_;
};

} // namespace iocp::test
