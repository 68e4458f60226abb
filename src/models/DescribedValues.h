#pragma once

// The objects whose values a load of everything the device holds brings: each object of its
// description below the program's own ids, and its control objects (1, 100) to (1, 103), which a
// device holds whether its description lists them or not. What the link counts as the load's
// progress. Immutable once made; any thread.

#include "IOCP/LoadDescription.h"
#include "model/ObjectList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace models {

class DescribedValues final : public iocp::LoadDescription {
public:
    explicit DescribedValues(const model::ObjectList& description);

    bool Describes(std::uint32_t key) const override;
    std::size_t Count() const override { return keys_.size(); }

private:
    std::vector<std::uint32_t> keys_; // sorted, each once
};

} // namespace models
