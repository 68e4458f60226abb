#pragma once

#include <cstddef>
#include <cstdint>

namespace iocp {

// The objects whose values a load of everything the peer holds brings: the peer's description,
// as the owner of the link knows it. Keys are id | sid << 16. Immutable once handed to the link;
// any thread may ask.
class LoadDescription {
public:
    virtual ~LoadDescription() = default;
    virtual bool Describes(std::uint32_t key) const = 0;
    // How many distinct keys it describes.
    virtual std::size_t Count() const = 0;
};

} // namespace iocp
