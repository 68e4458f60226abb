/*
 * Gathers the keys that count towards a full load into one sorted list without doubles, so that
 * Describes can search it by halves and Count takes each object once.
 */
#include "models/DescribedValues.h"

#include "device/DeviceConstants.h"

#include <algorithm>

namespace models {

namespace {
namespace Dev = device::DeviceObject;
constexpr int kControlSids = 4; // (1, 100) to (1, 103)
} // namespace

DescribedValues::DescribedValues(const model::ObjectList& description)
{
    keys_.reserve(static_cast<std::size_t>(description.GetCount()) + kControlSids);
    for (const model::ObjectO& object : description)
        if (object.id < Dev::kFirstProgramId)
            keys_.push_back(object.Key());
    // Added unasked; where the description lists them as well, the unique step below drops the
    // double.
    for (int sid = Dev::kLoadAllSid; sid < Dev::kLoadAllSid + kControlSids; ++sid)
        keys_.push_back(model::Obj(Dev::kControlId, static_cast<uint16_t>(sid)).Key());
    std::sort(keys_.begin(), keys_.end());
    keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
}

bool DescribedValues::Describes(std::uint32_t key) const
{
    return std::binary_search(keys_.begin(), keys_.end(), key);
}

} // namespace models
