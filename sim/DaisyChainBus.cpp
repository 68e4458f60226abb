/*
 * Keeps the linked devices in chain order and hands a token to each in turn under one lock. Unlink
 * therefore waits for a running Pass, and a member must not call the bus from ReceiveToken.
 */
#include "sim/DaisyChainBus.h"

#include "sim/DeviceModel.h"

#include <algorithm>

namespace sim {

int DaisyChainBus::Link(DeviceModel& member)
{
    std::lock_guard guard(lock_);
    members_.push_back({&member, nextLinkId_});
    return nextLinkId_++;
}

void DaisyChainBus::Unlink(const DeviceModel& member)
{
    std::lock_guard guard(lock_);
    std::erase_if(members_, [&](const Member& linked) { return linked.model == &member; });
}

void DaisyChainBus::Pass(std::int32_t token)
{
    std::lock_guard guard(lock_);
    // Follows the devices still linked: once 102 has left 101, 102, 103, device 103 gets 101 as
    // its predecessor.
    int predecessor = 0;
    for (const Member& member : members_) {
        member.model->ReceiveToken(token, member.linkId, predecessor);
        predecessor = member.linkId;
    }
}

int DaisyChainBus::Size() const
{
    std::lock_guard guard(lock_);
    return static_cast<int>(members_.size());
}

} // namespace sim
