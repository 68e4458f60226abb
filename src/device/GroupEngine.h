#pragma once

// The group part of a device handler: the device's group slot table and group entries, joining
// and leaving groups per channel, writing group values into the slot objects, combining a
// channel's slot values into its effective gain, mute and delay, and writing and reading the
// device's group table. Every value goes to the device through the handler's publishing.
// Threading: the operations run on their caller's thread, any thread; the engines sharing a
// registry take turns on its engine lock, so group values published from several threads (and
// the groups they reach in turn) are applied one operation at a time. GetAllocation and
// GetEntries are for the thread that made the last change.

#include "device/CGroupAllocation.h"
#include "device/CGroupInfo.h"
#include "device/GroupRecords.h"
#include "device/GroupTableEntry.h"
#include "model/ObjectO.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace device {

class DGroupRegistry;

// The device the engine works on, as its handler gives access to it.
class GroupDeviceAccess {
public:
    virtual ~GroupDeviceAccess() = default;
    virtual int GetGroupDeviceKey() const = 0;
    // Publishes values into an object of device devid, without a sender.
    virtual int PublishGroupInts(int devid, model::Obj key, const std::vector<int>& values, int flags) = 0;
    // The int values of an object of the own device; false when it cannot be read.
    virtual bool ReadGroupInts(model::Obj key, std::vector<int>& out) const = 0;
    // The maximum of an int object of the own device; 0 when it is missing or not an int.
    virtual int GetGroupIntMax(model::Obj key) const = 0;
};

// What the engine asks of the main window and the rack designer when it rebuilds groups.
class GroupRebuildServices {
public:
    virtual ~GroupRebuildServices() = default;
    virtual int Group_AddDevice(int devid, const _GroupInfoGui& group, int channel) = 0;
    virtual void AddGroupCtrlFromDevice(const GroupTableEntry& entry) = 0;
};

// Groups of a device table in table order, first entry per DUID.
using GroupImportMap = std::vector<std::pair<DUID, GroupTableEntry>>;

class GroupEngine {
public:
    static constexpr int kForce = 0x100000;
    static constexpr int kHandlerValue = 0x100;
    static constexpr int kRegistryBands = 10;

    GroupEngine(GroupDeviceAccess& device, DGroupRegistry& registry);

    int InitGroupSlots(int channels, int slotsPerChannel, int entries, int bands);

    int FindGroupEntry(const DUID& duid) const;
    int GetGroupStates(const _GroupInfoGui& group, std::vector<_GROUPSTATE>& states) const;
    int GAddAndSubscribe(const DUID& duid, const std::string& name, int channelMask, int features);
    int GSubscribe(const DUID& duid, int channel, bool join, int slot);
    int GUnsubscribeAll(const DUID& duid);
    int GResetGroupSlots();
    int SetGroupName(const DUID& duid, const std::string& name);
    int GSetValue(const DUID& duid, int kind, int band, int value);
    int DoGroup(int devid, int mode, int channel, int flags);

    void GStoreGroupTable();
    int ImportVerifyInfoTable(GroupImportMap& map);
    int GCheckGroups(bool rebuild, GroupRebuildServices* services);
    void UpdateGroupValuesFromTable();
    int HasGroupEntries() const;
    int GSetTableEntry(const DUID& duid, const std::vector<int>& words);

    // Takes over another engine's table and entries (a virtual device merged into this one).
    void Assign(const GroupEngine& other);

    const CGroupAllocation& GetAllocation() const { return allocation; }
    const std::vector<CGroupInfo>& GetEntries() const { return entries; }

private:
    std::unique_lock<std::recursive_mutex> TakeTurn() const;
    void Publish(uint32_t key, const std::vector<int>& values, int flags);
    void PublishValue(uint32_t key, int value, int flags) { Publish(key, {value}, flags); }
    void NeutraliseBand(const GroupBandSlot& band);
    void JoinChannel(CGroupInfo& entry, int channel, int slot);
    void LeaveChannel(CGroupInfo& entry, int channel, int slot);
    int ReadInt(model::Obj key) const;
    std::vector<int> ChannelsOf(const DUID& duid) const;
    void LogMaskMismatch(const GroupImportMap& map, int count) const;
    void DropEntriesNotIn(const GroupImportMap& map);

    GroupDeviceAccess& device;
    DGroupRegistry& registry;
    CGroupAllocation allocation;
    std::vector<CGroupInfo> entries;
};

} // namespace device
