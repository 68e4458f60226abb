/*
 * Keeps a device's table of groups and the slots and bands they occupy on each channel, and
 * mirrors both to the device's objects. Joining a channel takes a slot and bands from the
 * allocation, records their keys in the group's entry and publishes the duid; later value changes
 * follow those keys, and leaving publishes neutral values. The table can be stored on the device
 * and rebuilt from it, with the channel slots deciding which channels a group is on.
 * InitGroupSlots must size the table before a group can be added. Helpers such as JoinChannel rely
 * on their caller holding the lock.
 */
#include "device/GroupEngine.h"

#include "base/Log.h"
#include "device/DGroupRegistry.h"

#include <algorithm>

namespace device {

using model::Obj;
namespace GO = GroupObject;

GroupEngine::GroupEngine(GroupDeviceAccess& device_, DGroupRegistry& registry_)
    : device(device_), registry(registry_)
{
}

// The lock comes from the registry and is recursive because locked methods call one another:
// GUnsubscribeAll calls GSubscribe, which calls FindGroupEntry.
std::unique_lock<std::recursive_mutex> GroupEngine::TakeTurn() const
{
    return std::unique_lock(registry.EngineLock());
}

int GroupEngine::InitGroupSlots(int channels, int slotsPerChannel, int entryCount, int bands)
{
    const auto turn = TakeTurn();
    allocation.Init(channels, slotsPerChannel, bands);
    // Drops all previous entries. A negative count gives an empty table, in which no group can be
    // added.
    entries.assign(std::max(entryCount, 0), CGroupInfo());
    return 0;
}

void GroupEngine::Publish(uint32_t key, const std::vector<int>& values, int flags)
{
    device.PublishGroupInts(device.GetGroupDeviceKey(), Obj::FromKey(key), values, flags);
}

// Forced, like the other clearing writes. The type goes to 0 and the frequency and Q to their
// neutral constants rather than to 0.
void GroupEngine::NeutraliseBand(const GroupBandSlot& band)
{
    PublishValue(band.typeKey, 0, kForce);
    PublishValue(band.frequencyKey, GO::kNeutralFrequency, kForce);
    PublishValue(band.gainKey, 0, kForce);
    PublishValue(band.qKey, GO::kNeutralQ, kForce);
}

// A failed or empty read counts as 0, so callers cannot tell it from a stored 0.
int GroupEngine::ReadInt(Obj key) const
{
    std::vector<int> values;
    return device.ReadGroupInts(key, values) && !values.empty() ? values[0] : 0;
}

// Gives the index in entries, -1 for an empty duid or -2 for an unknown one. The empty duid is
// rejected first so that it cannot match an unused entry. GSubscribe, GUnsubscribeAll and
// SetGroupName pass the negative codes on.
int GroupEngine::FindGroupEntry(const DUID& duid) const
{
    const auto turn = TakeTurn();
    if (duid.IsEmpty())
        return -1;
    for (int i = 0; i < int(entries.size()); ++i)
        if (entries[i].duid == duid)
            return i;
    return -2;
}

int GroupEngine::GetGroupStates(const _GroupInfoGui& group, std::vector<_GROUPSTATE>& states) const
{
    const auto turn = TakeTurn();
    states.clear();
    // All bits of Joinable must be set, hence the comparison with the mask instead of a test for
    // non-zero.
    if ((group.features & GroupFeature::Joinable) != GroupFeature::Joinable)
        return -10;
    if ((group.features & GroupFeature::KindMask) != GroupFeature::KindChannelGroup)
        return -11;
    // Adds one state per channel, so the index in states is the channel number.
    for (int c = 0; c < allocation.GetChannelCount(); ++c) {
        const int check = allocation.CheckSlot(c, group.id);
        states.push_back(check == CGroupAllocation::kFreeSlot ? GroupSlotFree
                         : check == -1                         ? GroupSlotsFull
                                                               : GroupOnChannel);
    }
    return 0;
}

// Needs the duid and features of the entry to be set already, since the bands are requested with
// them. The slot must already be taken in the allocation.
void GroupEngine::JoinChannel(CGroupInfo& entry, int channel, int slot)
{
    std::array<uint32_t, 4> keys{};
    allocation.GetSlotKeys(channel, slot, keys);
    // keys[0] is the slot's duid object; the other three are the value objects that LeaveChannel
    // sets to 0.
    entry.AddChannel(channel, keys[1], keys[2], keys[3], slot);
    const auto given = allocation.Channel(channel).TakeBands(entry.duid, GroupFeature::BandCount(entry.features));
    // k is the group's own band number and given[k].band the band it received on this channel; the
    // two can differ. Each joined channel adds its own set, so one group band number can appear
    // once per channel.
    for (int k = 0; k < int(given.size()); ++k)
        entry.bandMap.push_back({k, {given[k].typeKey, channel, given[k].band, k}});
    Publish(keys[0], entry.duid.ToInts(), kForce);
}

int GroupEngine::GAddAndSubscribe(const DUID& duid, const std::string& name, int channelMask, int features)
{
    const auto turn = TakeTurn();
    const int existing = FindGroupEntry(duid);
    if (existing >= 0)
        return existing;
    auto free = std::find_if(entries.begin(), entries.end(), [](const CGroupInfo& e) { return !e.IsInUse(); });
    if (free == entries.end())
        return -1;
    std::vector<int> channels;
    // The mask has 32 bits, which limits the loop; mask 0x5 selects channels 0 and 2.
    for (int c = 0; c < allocation.GetChannelCount() && c < 32; ++c) {
        if (!(uint32_t(channelMask) & (1u << c)))
            continue;
        // Every selected channel is checked before anything is changed, so one without room
        // rejects the whole request and leaves the entry unused.
        const int check = allocation.CheckSlot(c, duid);
        if (check < 0)
            return -2;
        channels.push_back(c);
    }
    // These must be filled in before the loop, because JoinChannel takes the bands and publishes
    // the duid from them.
    free->duid = duid;
    free->name = name;
    free->features = features;
    for (int c : channels) {
        const int slot = allocation.AddGroup(c, duid, -1);
        if (slot < 0) {
            SV_LOG(base::LogNone, "CDeviceHandler::GAddAndSubscribe: interner Fehler");
            return -2;
        }
        JoinChannel(*free, c, slot);
    }
    return 0;
}

void GroupEngine::LeaveChannel(CGroupInfo& entry, int channel, int slot)
{
    // A copy, because the entry may be cleared below while the duid is still needed to find the
    // bands and release the slot.
    const DUID duid = entry.duid;
    std::array<uint32_t, 4> keys{};
    allocation.GetSlotKeys(channel, slot, keys);
    entry.RemoveChannel(channel);
    // A group that has left its last channel gives up its table entry, and with it its name and
    // features.
    if (entry.channels.empty())
        entry.Clear();
    Publish(keys[0], DUID().ToInts(), kForce);
    PublishValue(keys[1], 0, kForce);
    PublishValue(keys[2], 0, kForce);
    PublishValue(keys[3], 0, kForce);
    // Must come before Release: the bands are recognised by the duid they still carry.
    for (const auto& band : allocation.Channel(channel).bands)
        if (band.duid == duid)
            NeutraliseBand(band);
    if (allocation.CheckSlot(channel, duid) >= 0 && allocation.CheckSlot(channel, duid) != CGroupAllocation::kFreeSlot)
        allocation.Channel(channel).Release(duid);
}

int GroupEngine::GSubscribe(const DUID& duid, int channel, bool join, int slot)
{
    const auto turn = TakeTurn();
    const int i = FindGroupEntry(duid);
    if (i < 0)
        return i;
    CGroupInfo& entry = entries[i];
    // Asking for the state the channel is already in succeeds without publishing anything.
    if (entry.HasChannel(channel)) {
        if (join)
            return 0;
        // The channel range is checked before the allocation is indexed.
        const int held = allocation.GetChannelCount() > 0 && channel < allocation.GetChannelCount()
                             ? allocation.Channel(channel).FindSlot(duid)
                             : -1;
        if (held < 0) {
            SV_LOG(base::LogNone, "CDeviceHandler::GSubscribe: interner Fehler");
            return -2;
        }
        LeaveChannel(entry, channel, held);
        return 0;
    }
    if (!join)
        return 0;
    if (allocation.CheckSlot(channel, duid) < 0)
        return -2;
    // The caller may name the slot, as the import does to restore a position; GAddAndSubscribe
    // passes -1 instead. The slot actually used is the return value.
    const int taken = allocation.AddGroup(channel, duid, slot);
    if (taken < 0) {
        SV_LOG(base::LogWarning, "CDeviceHandler::GSubscribe: interner Fehler");
        return -2;
    }
    JoinChannel(entry, channel, taken);
    return 0;
}

int GroupEngine::GUnsubscribeAll(const DUID& duid)
{
    const auto turn = TakeTurn();
    const int i = FindGroupEntry(duid);
    if (i < 0)
        return i;
    // Results are ignored on purpose: channels the group is not on are no-ops, and once the last
    // one is left the entry is gone and the remaining calls just return a negative code.
    for (int c = 0; c < allocation.GetChannelCount(); ++c)
        GSubscribe(duid, c, false, -1);
    return 0;
}

// Publishes neutral values for every slot and band, occupied or not, so that leftovers unknown to
// this table are also cleared from the device.
int GroupEngine::GResetGroupSlots()
{
    const auto turn = TakeTurn();
    for (auto& entry : entries)
        entry.Clear();
    for (int c = 0; c < allocation.GetChannelCount(); ++c) {
        for (const auto& slot : allocation.Channel(c).groupSlots) {
            Publish(slot.duidKey, DUID().ToInts(), kForce);
            PublishValue(slot.gainKey, 0, kForce);
            PublishValue(slot.muteKey, 0, kForce);
            PublishValue(slot.delayKey, 0, kForce);
        }
    }
    for (int c = 0; c < allocation.GetChannelCount(); ++c)
        for (const auto& band : allocation.Channel(c).bands)
            NeutraliseBand(band);
    allocation.ClearAll();
    return 0;
}

int GroupEngine::SetGroupName(const DUID& duid, const std::string& name)
{
    const auto turn = TakeTurn();
    const int i = FindGroupEntry(duid);
    if (i < 0)
        return i;
    entries[i].name = name;
    return 0;
}

// Returns the index of the group's entry, or -1 if there is none. An unknown kind still returns
// the index but publishes nothing.
int GroupEngine::GSetValue(const DUID& duid, int kind, int band, int value)
{
    const auto turn = TakeTurn();
    const int i = FindGroupEntry(duid);
    if (i < 0)
        return -1;
    const CGroupInfo& entry = entries[i];
    const std::vector<std::pair<int, GroupSlotRef>>* map = kind == GroupGain   ? &entry.gainMap
                                                           : kind == GroupMute ? &entry.muteMap
                                                           : kind == GroupDelay ? &entry.delayMap
                                                                                : nullptr;
    // Gain, mute and delay have one object per joined channel; the band argument is not used for
    // them.
    if (map) {
        for (const auto& [channel, ref] : *map)
            PublishValue(ref.key, value, 0);
        return i;
    }
    // The four objects of a band have consecutive sids starting at the type. With the type at sid
    // 20, the gain is at 22.
    int offset = -1;
    switch (kind) {
    case GroupBandType: offset = 0; break;
    case GroupBandFrequency: offset = 1; break;
    case GroupBandGain: offset = 2; break;
    case GroupBandQ: offset = 3; break;
    default: return i;
    }
    // No early exit after a match, because the same band number occurs once for each channel of
    // the group.
    for (const auto& [number, ref] : entry.bandMap) {
        if (number != band)
            continue;
        const Obj type = Obj::FromKey(ref.typeKey);
        PublishValue(Obj(type.id, uint16_t(type.sid + offset)).Key(), value, kForce);
    }
    return i;
}

// Combines the values of all groups on one channel into its effective gain (mode 1), mute (mode 2)
// or delay (mode 3). The terms are read from the engine's own device, and the result is published
// to devid.
int GroupEngine::DoGroup(int devid, int mode, int channel, int flags)
{
    const auto turn = TakeTurn();
    // The sums live in the channel's group objects, so the channel must be one of the table's.
    if (channel < 0 || channel >= allocation.GetChannelCount()) {
        SV_LOG(base::LogNote, "CDeviceHandler::DoGroup: ERROR channel ", channel);
        return -1;
    }
    if (mode < 1 || mode > 3) {
        SV_LOG(base::LogNote, "CDeviceHandler::DoGroup: ERROR mode ", mode);
        return -1;
    }
    // Wide enough that adding int terms cannot overflow before the limits are applied. Term t of a
    // mode has sid 10 * mode + t, so the third mute term is at 22; unreadable terms add 0.
    long long sum = 0;
    for (int t = 0; t < GO::kTermsPerSum; ++t)
        sum += ReadInt(Obj(GO::kSlotIdBase + channel, 10 * mode + t));
    Obj target;
    // Effective gains are four sids apart and the others one apart: for channel 3 the gain is at
    // sid 22 and the mute at 13.
    if (mode == 1) {
        sum = std::clamp<long long>(sum, GO::kGainMin, GO::kGainMax);
        target = Obj(GO::kEffectiveGainId, 4 * channel + 10);
    } else if (mode == 2) {
        // Several muting groups still give a single mute: 1 + 1 becomes 1.
        sum = sum > 0 ? 1 : sum;
        target = Obj(GO::kEffectiveMuteId, channel + 10);
    } else {
        target = Obj(GO::kEffectiveDelayId, channel + 10);
        // The upper limit is the one the device reports for this target, so the target has to be
        // known first.
        sum = std::min<long long>(sum, device.GetGroupIntMax(target));
    }
    device.PublishGroupInts(devid, target, {int(sum)}, flags | kHandlerValue);
    return 0;
}

void GroupEngine::GStoreGroupTable()
{
    const auto turn = TakeTurn();
    // Unused entries are written too, so a removed group's old record does not survive on the
    // device. The position in entries is the position in the device's table.
    for (int i = 0; i < int(entries.size()); ++i) {
        const CGroupInfo& info = entries[i];
        GroupTableEntry entry;
        entry.duid = info.duid;
        entry.name = info.name;
        uint32_t mask = 0;
        for (int c : info.channels)
            mask |= 1u << (c % 32);
        entry.SetWord(GroupTableEntry::kMaskWord, int(mask));
        // Bit 0 is set and the band count starts at bit 8: five bands give 0x501.
        entry.SetWord(GroupTableEntry::kFlagsWord, 1 | (GroupFeature::BandCount(info.features) << 8));
        const auto layout = registry.GetGUIParameter(info.duid);
        // A layout of any other length is not copied into the record.
        if (layout.size() == 4)
            for (int w = 0; w < 4; ++w)
                entry.SetWord(GroupTableEntry::kLayoutWord + w, layout[w]);
        std::vector<int> bandWords;
        const auto values = registry.GetGroupValues(info.duid, bandWords, GroupTableEntry::kBandCount);
        entry.SetWord(GroupTableEntry::kValueWord0, values[0]);
        entry.SetWord(GroupTableEntry::kValueWord1, values[1]);
        // Words beyond those the registry supplied are written as 0.
        for (int w = 0; w < 2 * GroupTableEntry::kBandCount; ++w)
            entry.SetWord(GroupTableEntry::kBandWord + w, w < int(bandWords.size()) ? bandWords[w] : 0);
        Publish(Obj(GO::kTableId, GO::kTableEntrySid + i).Key(), entry.Encode(), 0);
    }
}

// Rebuilds entries and allocation from the device and adds the records found to map. A count below
// 1 returns 0 and one that is too large returns -1; both leave the current table and the map
// untouched.
int GroupEngine::ImportVerifyInfoTable(GroupImportMap& map)
{
    const auto turn = TakeTurn();
    const int devid = device.GetGroupDeviceKey();
    const int n = ReadInt(Obj(GO::kTableId, GO::kTableCountSid));
    if (n < 1) {
        SV_LOG(base::LogInfo, "CDeviceHandler::ImportVerifyInfoTable: Device ", devid, " has no group support");
        return 0;
    }
    if (n > GO::kMaxTableEntries) {
        SV_LOG(base::LogWarning, "CDeviceHandler::ImportVerifyInfoTable: Device ", devid, " requires to much slots");
        return -1;
    }
    if (n > int(entries.size()))
        SV_LOG(base::LogNote, "CDeviceHandler::ImportVerifyInfoTable: Device ", devid,
               " has more slots than supported, group settings may lost");
    for (auto& entry : entries)
        entry.Clear();
    allocation.ClearAll();

    for (int i = 0; i < n; ++i) {
        std::vector<int> words;
        device.ReadGroupInts(Obj(GO::kTableId, GO::kTableEntrySid + i), words);
        GroupTableEntry entry;
        if (entry.Decode(words) != 0) {
            SV_LOG(base::LogNote, "CDeviceHandler::ImportVerifyInfoTable: Device ", devid, " Entry no=", i);
            continue;
        }
        if (entry.duid.IsEmpty())
            continue;
        // If two records carry the same duid, the first one wins.
        const bool known = std::any_of(map.begin(), map.end(), [&](const auto& e) { return e.first == entry.duid; });
        if (!known)
            map.push_back({entry.duid, entry});
    }

    // Fills entries in map order. LogMaskMismatch and GCheckGroups rely on map[j] and entries[j]
    // being the same group.
    const int copied = std::min(int(map.size()), int(entries.size()));
    for (int j = 0; j < copied; ++j) {
        const GroupTableEntry& source = map[j].second;
        entries[j].duid = source.duid;
        entries[j].name = source.name;
        if (source.IsStoredEntry()) {
            entries[j].features = GroupFeature::FromDevice;
            // A band count outside the valid range is ignored and the features stay at FromDevice.
            const int bands = source.GetBandCount();
            if (bands >= 1 && bands <= GroupFeature::MaxDeviceBands)
                entries[j].features = GroupFeature::WithBands(entries[j].features, bands);
        }
    }

    // The count comes from the device; slots past the table's own cannot be joined anyway.
    const int slots = std::min(ReadInt(Obj(GO::kSlotCountId, 0)), allocation.GetSlotsPerChannel());
    for (int c = 0; c < allocation.GetChannelCount(); ++c) {
        // Membership comes from the duids in the channel slots, not from the mask in the table
        // record. Slot s has its duid at sid s + 1, and s is passed on so the group keeps its
        // position. A duid without an entry fails with -2 and is only logged.
        for (int s = 0; s < slots; ++s) {
            std::vector<int> words;
            DUID duid;
            if (!device.ReadGroupInts(Obj(GO::kSlotIdBase + c, s + 1), words) || !DUID::FromDeviceWords(words, duid))
                continue;
            const int result = GSubscribe(duid, c, true, s);
            if (result != 0)
                SV_LOG(base::LogNote, "ImportVerifyInfoTable: devid=", devid, " ERROR importing CH=", c + 1,
                       " slot=", s + 1, " Error=", result);
        }
    }
    LogMaskMismatch(map, copied);
    DropEntriesNotIn(map);
    return 0;
}

// count must not exceed the size of map or entries, as both are indexed with k.
void GroupEngine::LogMaskMismatch(const GroupImportMap& map, int count) const
{
    for (int k = 0; k < count; ++k) {
        uint32_t mask = 0;
        for (int c : entries[k].channels) {
            if (c >= 32) {
                SV_LOG(base::LogNote, "VerifyMask: Channels>32 not supported yet");
                continue;
            }
            mask |= 1u << c;
        }
        const uint32_t should = uint32_t(map[k].second.GetChannelMask());
        // The XOR shows the channels that differ in either direction: 0x5 joined against 0x7
        // expected logs 0x2.
        if (mask != should)
            SV_LOG(base::LogNote, "ImportVerifyInfoTable: Not all Channels are subscribed mask=", mask ^ should,
                   " should=", should, " entry=", k);
    }
}

// Only the map decides: an entry in use stays if its duid is listed there.
void GroupEngine::DropEntriesNotIn(const GroupImportMap& map)
{
    for (int i = 0; i < int(entries.size()); ++i) {
        CGroupInfo& entry = entries[i];
        if (!entry.IsInUse())
            continue;
        const bool known = std::any_of(map.begin(), map.end(), [&](const auto& e) { return e.first == entry.duid; });
        if (!known) {
            SV_LOG(base::LogInfo, "ImportVerifyInfoTable: Werfe Gruppe ", entry.name, " index=", i,
                   " aus Infotabelle da keine Slots belegt sind ");
            entry.Clear();
        }
    }
}

int GroupEngine::GCheckGroups(bool rebuild, GroupRebuildServices* services)
{
    const auto turn = TakeTurn();
    if (!rebuild)
        return GResetGroupSlots();
    // The import result is not needed: when it stops early the map is still empty and the loop
    // does nothing.
    GroupImportMap map;
    ImportVerifyInfoTable(map);
    for (int k = 0; k < int(map.size()) && k < int(entries.size()); ++k) {
        // Without services the table is still rebuilt; only the reports to them are skipped.
        if (!entries[k].IsInUse() || !services)
            continue;
        services->AddGroupCtrlFromDevice(map[k].second);
        _GroupInfoGui group;
        group.typeText = kGroupTypeTextFromDevice;
        group.name = entries[k].name;
        group.flag = true;
        group.features = GroupFeature::FromDevice;
        group.id = entries[k].duid;
        group.typeId = kGroupTypeFromDevice;
        // A copy, so the loop does not depend on the entry's list staying unchanged during the
        // service calls.
        const std::vector<int> channels = entries[k].channels;
        for (int c : channels)
            services->Group_AddDevice(device.GetGroupDeviceKey(), group, c);
    }
    return 0;
}

// Publishes the values the registry holds for each group to all its channel objects, without
// forcing. The first value word packs mute and delay, the second holds the gain.
void GroupEngine::UpdateGroupValuesFromTable()
{
    const auto turn = TakeTurn();
    for (const CGroupInfo& entry : entries) {
        if (!entry.IsInUse())
            continue;
        std::vector<int> bandWords;
        const auto values = registry.GetGroupValues(entry.duid, bandWords, kRegistryBands);
        for (const auto& [channel, ref] : entry.gainMap)
            PublishValue(ref.key, GroupTableEntry::GainOf(values[1]), 0);
        for (const auto& [channel, ref] : entry.muteMap)
            PublishValue(ref.key, GroupTableEntry::MuteOf(values[0]) ? 1 : 0, 0);
        for (const auto& [channel, ref] : entry.delayMap)
            PublishValue(ref.key, GroupTableEntry::DelayOf(values[0]), 0);
        for (const auto& [number, ref] : entry.bandMap) {
            if (number >= kRegistryBands) {
                SV_LOG(base::LogNone, "CDeviceHandler::UpdateGroupValuesFromTable: ERROR Band=", number);
                continue;
            }
            // A band the tile does not show gets neutral values.
            GroupBand band;
            // Each band takes two words, so band 1 needs words 2 and 3; if the pair is incomplete,
            // the default band is used.
            if (2 * number + 1 < int(bandWords.size()))
                band = GroupTableEntry::BandOf(bandWords[2 * number], bandWords[2 * number + 1]);
            const Obj type = Obj::FromKey(ref.typeKey);
            PublishValue(ref.typeKey, band.type, 0);
            PublishValue(Obj(type.id, uint16_t(type.sid + 1)).Key(), band.frequency, 0);
            PublishValue(Obj(type.id, uint16_t(type.sid + 2)).Key(), band.gain, 0);
            PublishValue(Obj(type.id, uint16_t(type.sid + 3)).Key(), band.q, 0);
        }
    }
    for (int c = 0; c < allocation.GetChannelCount(); ++c)
        for (const auto& slot : allocation.Channel(c).groupSlots)
            Publish(slot.duidKey, slot.duid.ToInts(), 0);
}

// Looks at the device's table only and changes nothing. The count is capped here, whereas the
// import rejects one that is too large. A count that cannot be read gives 0, meaning no entries.
int GroupEngine::HasGroupEntries() const
{
    const auto turn = TakeTurn();
    const int n = std::min(ReadInt(Obj(GO::kTableId, GO::kTableCountSid)), GO::kMaxTableEntries);
    for (int i = 0; i < n; ++i) {
        std::vector<int> words;
        GroupTableEntry entry;
        if (device.ReadGroupInts(Obj(GO::kTableId, GO::kTableEntrySid + i), words) && entry.Decode(words) == 0 &&
            !entry.duid.IsEmpty())
            return 1;
    }
    return 0;
}

int GroupEngine::GSetTableEntry(const DUID& duid, const std::vector<int>& words)
{
    const auto turn = TakeTurn();
    const int i = FindGroupEntry(duid);
    if (i < 0)
        return -1;
    // The words are written as given, to the same position GStoreGroupTable uses for this entry.
    Publish(Obj(GO::kTableId, GO::kTableEntrySid + i).Key(), words, 0);
    return 0;
}

// Takes over the allocation and entries only; nothing is published to the device.
void GroupEngine::Assign(const GroupEngine& other)
{
    const auto turn = TakeTurn();
    allocation.Assign(other.allocation);
    entries = other.entries;
}

} // namespace device
