/*
 * Keeps a group entry's channel list and its per-channel references in step: adding a channel
 * extends the list and three slot maps, and removing one clears it from those and the band map.
 */
#include "device/CGroupInfo.h"

#include "base/Log.h"

#include <algorithm>

namespace device {

namespace {
template <typename Map>
void EraseChannel(Map& map, int channel)
{
    // Matches the channel stored in the reference, not the pair's first number.
    std::erase_if(map, [channel](const auto& entry) { return entry.second.channel == channel; });
}
} // namespace

bool CGroupInfo::HasChannel(int channel) const
{
    return std::find(channels.begin(), channels.end(), channel) != channels.end();
}

void CGroupInfo::AddChannel(int channel, uint32_t gainKey, uint32_t muteKey, uint32_t delayKey, int slot)
{
    // The channel is listed once, but each call appends slot references, so one channel may hold
    // several.
    if (!HasChannel(channel))
        channels.push_back(channel);
    gainMap.push_back({channel, {gainKey, channel, slot}});
    muteMap.push_back({channel, {muteKey, channel, slot}});
    delayMap.push_back({channel, {delayKey, channel, slot}});
}

int CGroupInfo::RemoveChannel(int channel)
{
    if (!HasChannel(channel)) {
        SV_LOG(base::LogNone, "CGroupInfo::RemoveChannel: ERROR");
        return -1;
    }
    std::erase(channels, channel);
    EraseChannel(gainMap, channel);
    EraseChannel(muteMap, channel);
    EraseChannel(delayMap, channel);
    EraseChannel(bandMap, channel);
    return 0;
}

void CGroupInfo::Clear()
{
    *this = CGroupInfo();
}

} // namespace device
