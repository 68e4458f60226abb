#pragma once

// A device's entry for one group it belongs to: the group's DUID, name and features, the
// device channels in the group and, per channel, the slot objects that carry the group's gain,
// mute and delay, and the band slots given to the group. Free when the DUID is empty.
// No lock: see CGroupAllocation.

#include "device/DUID.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace device {

struct GroupSlotRef {
    uint32_t key = 0;
    int channel = 0;
    int slot = 0;
};

struct GroupBandRef {
    uint32_t typeKey = 0;
    int channel = 0;
    int band = 0;       // band slot index within the channel
    int groupBand = 0;  // the group's band number
};

class CGroupInfo {
public:
    bool IsInUse() const { return !duid.IsEmpty(); }
    bool HasChannel(int channel) const;
    void AddChannel(int channel, uint32_t gainKey, uint32_t muteKey, uint32_t delayKey, int slot);
    // 0; -1 (logged) when the channel is not in the entry.
    int RemoveChannel(int channel);
    void Clear();
    void Assign(const CGroupInfo& other) { *this = other; }

    DUID duid;
    std::string name;
    int features = 0;
    std::vector<int> channels;
    std::vector<std::pair<int, GroupSlotRef>> gainMap;
    std::vector<std::pair<int, GroupSlotRef>> muteMap;
    std::vector<std::pair<int, GroupSlotRef>> delayMap;
    std::vector<std::pair<int, GroupBandRef>> bandMap;
};

} // namespace device
