/*
 * Records which group holds which slot and which EQ bands on each channel. It works purely in
 * memory: nothing here reads or writes the device, and callers use the object keys it hands out to
 * do that. Init fixes the keys, and taking or freeing a slot afterwards changes only its DUID.
 * AddGroup takes a group slot, TakeBands takes bands in a separate step, and Release gives both
 * back.
 */
#include "device/CGroupAllocation.h"

#include "base/Log.h"

namespace device {

using model::Obj;

// Appends to the lists without clearing them, so it is meant for a fresh record;
// CGroupAllocation::Init builds new records before calling it.
void ChannelGroupSlots::Init(int channel, int slotCount, int bandCount)
{
    const int id = GroupObject::kSlotIdBase + channel;
    for (int s = 0; s < slotCount; ++s) {
        GroupSlot slot;
        // The four sub-index runs lie ten apart, so the keys stay distinct for at most ten slots:
        // s = 10 would give its DUID sub-index 11, which is already the gain of slot 0.
        slot.duidKey = Obj(id, s + 1).Key();
        slot.gainKey = Obj(id, s + 11).Key();
        slot.muteKey = Obj(id, s + 21).Key();
        slot.delayKey = Obj(id, s + 31).Key();
        groupSlots.push_back(slot);
    }
    const int bandId = GroupObject::kBandIdBase + channel;
    for (int j = 0; j < bandCount; ++j) {
        // Each band occupies four consecutive sub-indices, so band 2 uses 38 to 41.
        const int sid = GroupObject::kBandSidBase + 4 * j;
        GroupBandSlot band;
        band.band = j;
        band.typeKey = Obj(bandId, sid).Key();
        band.frequencyKey = Obj(bandId, sid + 1).Key();
        band.gainKey = Obj(bandId, sid + 2).Key();
        band.qKey = Obj(bandId, sid + 3).Key();
        bands.push_back(band);
    }
}

int ChannelGroupSlots::FindSlot(const DUID& duid) const
{
    for (int s = 0; s < int(groupSlots.size()); ++s)
        if (groupSlots[s].duid == duid)
            return s;
    return -1;
}

int ChannelGroupSlots::FindFreeSlot() const
{
    for (int s = 0; s < int(groupSlots.size()); ++s)
        if (groupSlots[s].duid.IsEmpty())
            return s;
    return -1;
}

// May return fewer than n bands when the channel runs short. Those found are already marked as
// taken, so a caller that needs all n must compare the size and call Release.
std::vector<GroupBandSlot> ChannelGroupSlots::TakeBands(const DUID& duid, int n)
{
    std::vector<GroupBandSlot> given;
    for (auto& band : bands) {
        if (int(given.size()) >= n)
            break;
        if (band.duid.IsEmpty()) {
            band.duid = duid;
            given.push_back(band);
        }
    }
    return given;
}

void ChannelGroupSlots::Release(const DUID& duid)
{
    for (auto& slot : groupSlots)
        if (slot.duid == duid)
            slot.duid.Clear();
    for (auto& band : bands)
        if (band.duid == duid)
            band.duid.Clear();
}

void ChannelGroupSlots::FreeAll()
{
    for (auto& slot : groupSlots)
        slot.duid.Clear();
    for (auto& band : bands)
        band.duid.Clear();
}

void CGroupAllocation::Init(int channelCount_, int slots, int bands)
{
    channelCount = channelCount_;
    slotsPerChannel = slots;
    channels.clear();
    for (int c = 0; c < channelCount; ++c) {
        channels.emplace_back();
        channels.back().Init(c, slots, bands);
    }
}

int CGroupAllocation::CheckSlot(int channel, const DUID& duid) const
{
    if (channel < 0 || channel >= channelCount)
        return -2;
    const int held = channels[channel].FindSlot(duid);
    if (held >= 0)
        return held;
    // kFreeSlot lies far above real slot indices, so a caller can tell "could join" from "already
    // in slot s".
    return channels[channel].FindFreeSlot() >= 0 ? kFreeSlot : -1;
}

int CGroupAllocation::AddGroup(int channel, const DUID& duid, int slot)
{
    if (channels.empty())
        return -3;
    if (channel < 0 || channel >= channelCount)
        return -1;
    ChannelGroupSlots& record = channels[channel];
    if (record.FindSlot(duid) >= 0)
        return -2;
    // A negative slot asks for the first free one; a slot given explicitly must exist and be free.
    if (slot < 0) {
        slot = record.FindFreeSlot();
        if (slot < 0) {
            SV_LOG(base::LogNone, "CGroupAllocation::AddGroup: interne error");
            return -1;
        }
    } else if (slot >= int(record.groupSlots.size()) || !record.groupSlots[slot].duid.IsEmpty()) {
        return -3;
    }
    record.groupSlots[slot].duid = duid;
    return slot;
}

bool CGroupAllocation::GetSlotKeys(int channel, int slot, std::array<uint32_t, 4>& keys) const
{
    if (channel < 0 || channel >= channelCount || slot < 0 || slot >= int(channels[channel].groupSlots.size()))
        return false;
    const GroupSlot& s = channels[channel].groupSlots[slot];
    keys = {s.duidKey, s.gainKey, s.muteKey, s.delayKey};
    return true;
}

void CGroupAllocation::ClearAll()
{
    for (auto& channel : channels)
        channel.FreeAll();
}

void CGroupAllocation::Assign(const CGroupAllocation& other)
{
    ClearAll();
    channels.clear();
    channelCount = other.channelCount;
    slotsPerChannel = other.slotsPerChannel;
    channels = other.channels;
}

} // namespace device
