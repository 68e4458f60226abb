// The group operations of the device handler: its group engine over the device's own objects.

#include "device/CDeviceHandler.h"

#include "device/DGroupRegistry.h"
#include "model/CDispatchBase.h"
#include "model/ObjectList.h"

namespace device {

namespace {
constexpr int kDefaultFlags = 0x300000;
// Both ranges include their ends: sids 30 to 68 are 39 values and ids 50 to 53 are 4, so
// ClearGroupParam notifies 156 addresses.
constexpr int kBandDefaultsFirstSid = 30;
constexpr int kBandDefaultsLastSid = 68;
constexpr int kBandDefaultsFirstId = 50;
constexpr int kBandDefaultsLastId = 53;
} // namespace

// The device as the group engine sees it: values published as the handler's own.
class CDeviceHandler::GroupAccess final : public GroupDeviceAccess {
public:
    explicit GroupAccess(CDeviceHandler& handler) : handler(handler) {}

    int GetGroupDeviceKey() const override { return handler.GetDeviceKey(); }
    int PublishGroupInts(int devid, Obj key, const std::vector<int>& values, int flags) override
    {
        return handler.NotifyI32ArrayOfDevice(devid, key, values, flags, false);
    }
    // Turns the handler's result code, where 0 means success, into the bool the group engine
    // expects.
    bool ReadGroupInts(Obj key, std::vector<int>& out) const override
    {
        return handler.GetObjValueI32Array(key.id, key.sid, out) == 0;
    }
    // Returns 0 both when the list or an int object of that key is missing and when the maximum
    // really is 0, so the engine cannot tell these cases apart.
    int GetGroupIntMax(Obj key) const override
    {
        auto list = handler.pDispatch ? handler.pDispatch->FindObjectList(handler.GetDeviceKey()) : nullptr;
        if (!list)
            return 0;
        // The lock is taken before the lookup and held until the maximum has been read, so the
        // object's data cannot change in between.
        const auto lock = list->LockValues();
        const auto* object = list->FindObjectT<int>(key.Key());
        return object ? object->max : 0;
    }

private:
    // Held by reference, so this object must not outlive its handler; the handler owns it through
    // groupAccess.
    CDeviceHandler& handler;
};

// Builds the engine on first use. The once flag makes simultaneous first callers share a single
// engine, and if construction throws, the next call tries again.
GroupEngine& CDeviceHandler::Groups()
{
    std::call_once(groupsOnce, [this] {
        // The access object has to exist first, because the engine is given a reference to it.
        groupAccess = std::make_unique<GroupAccess>(*this);
        groupEngine = std::make_unique<GroupEngine>(*groupAccess, GetGroupIdRegistry());
    });
    return *groupEngine;
}

// Like the other forwards here, it goes through Groups(), so whichever is called first creates the
// engine.
int CDeviceHandler::InitGroupSlots(int channels, int slotsPerChannel, int entries, int bands)
{
    return Groups().InitGroupSlots(channels, slotsPerChannel, entries, bands);
}

int CDeviceHandler::FindGroupEntry(const DUID& duid) { return Groups().FindGroupEntry(duid); }

int CDeviceHandler::GetGroupStates(const _GroupInfoGui& group, std::vector<_GROUPSTATE>& states)
{
    return Groups().GetGroupStates(group, states);
}

int CDeviceHandler::GAddAndSubscribe(const DUID& duid, const std::string& name, int channelMask, int features)
{
    return Groups().GAddAndSubscribe(duid, name, channelMask, features);
}

int CDeviceHandler::GSubscribe(const DUID& duid, int channel, bool join, int slot)
{
    return Groups().GSubscribe(duid, channel, join, slot);
}

int CDeviceHandler::GUnsubscribeAll(const DUID& duid) { return Groups().GUnsubscribeAll(duid); }

int CDeviceHandler::GResetGroupSlots() { return Groups().GResetGroupSlots(); }

int CDeviceHandler::SetGroupName(const DUID& duid, const std::string& name)
{
    return Groups().SetGroupName(duid, name);
}

int CDeviceHandler::GSetValue(const DUID& duid, int kind, int band, int value)
{
    return Groups().GSetValue(duid, kind, band, value);
}

int CDeviceHandler::DoGroup(int devid, int mode, int channel, int flags)
{
    return Groups().DoGroup(devid, mode, channel, flags);
}

// Empties the slots first and then puts the grouping objects back to their defaults. Without an
// object list it still returns 0, with only the slots reset.
int CDeviceHandler::ClearGroupParam()
{
    GResetGroupSlots();
    const int devid = GetDeviceKey();
    auto list = pDispatch ? pDispatch->FindObjectList(devid) : nullptr;
    if (!list)
        return 0;
    // These addresses come from the device's own list, so the loop touches only objects the device
    // has.
    for (ObjectO* object : list->Select(model::ObjectFlag::GROUPING, 0, 0))
        pDispatch->NotifyObject(devid, object->Address(), model::ValueDef, kDefaultFlags, nullptr);
    // These addresses are formed from the ranges, without asking whether the device has them. The
    // order is (50,30), (51,30), (52,30), (53,30), then (50,31) and so on. Unlike the loop above,
    // this one passes the Force flag.
    for (int sid = kBandDefaultsFirstSid; sid <= kBandDefaultsLastSid; ++sid)
        for (int id = kBandDefaultsFirstId; id <= kBandDefaultsLastId; ++id)
            pDispatch->NotifyObject(devid, Obj(uint16_t(id), uint16_t(sid)), model::ValueDef,
                                    model::DispatchFlag::Force, nullptr);
    return 0;
}

// Returns 0 in every case; nothing the engine reports reaches the caller.
int CDeviceHandler::GStoreGroupTable()
{
    Groups().GStoreGroupTable();
    return 0;
}

int CDeviceHandler::ImportVerifyInfoTable(GroupImportMap& map) { return Groups().ImportVerifyInfoTable(map); }

int CDeviceHandler::GCheckGroups(bool rebuild, GroupRebuildServices* services)
{
    return Groups().GCheckGroups(rebuild, services);
}

void CDeviceHandler::UpdateGroupValuesFromTable() { Groups().UpdateGroupValuesFromTable(); }

int CDeviceHandler::HasGroupEntries() { return Groups().HasGroupEntries(); }

int CDeviceHandler::GSetTableEntry(const DUID& duid, const std::vector<int>& words)
{
    return Groups().GSetTableEntry(duid, words);
}

} // namespace device
