/*
 * Rebuilds tiles and group memberships from the group tables stored in the devices. The tables of
 * all participating handlers are first gathered into one flat list, from which a vote picks one
 * entry per group id. Then the device tiles are placed, the winning group tiles added, and last
 * the channels joined to their groups. The list's order follows the handlers, and since ties go to
 * the earlier entry, that order can decide which definition wins.
 */
#include "sysfile/GroupRebuild.h"

#include "device/CDeviceHandler.h"
#include "sysfile/SystemDevices.h"

#include <algorithm>
#include <unordered_map>

namespace sysfile {

namespace {

// With onlyVirtual false every handler takes part, physical and virtual alike.
std::vector<device::CDeviceHandler*> TakingPart(SystemDevices& devices, bool onlyVirtual)
{
    std::vector<device::CDeviceHandler*> out;
    for (device::CDeviceHandler* handler : devices.GetDeviceHandlers())
        if (!onlyVirtual || !handler->IsPhysical())
            out.push_back(handler);
    return out;
}

// The winning check word of one group: the most frequent, the first met on a tie.
uint32_t Vote(const std::vector<device::GroupTableEntry>& entries, const std::vector<std::size_t>& ofGroup)
{
    std::vector<std::pair<uint32_t, int>> counts; // distinct check words in order of first occurrence
    for (std::size_t index : ofGroup) {
        const uint32_t check = entries[index].check;
        auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == check; });
        if (it == counts.end())
            counts.push_back({check, 1});
        else
            ++it->second;
    }
    // The 0 is only a starting value; a check word may itself be 0. The group has at least one
    // entry, so the first count already beats best.
    uint32_t winner = 0;
    int best = 0;
    for (const auto& [check, count] : counts)
        if (count > best) {
            best = count;
            winner = check;
        }
    return winner;
}

} // namespace

// Example: entries A/5, B/7, A/6, A/6 (group/check word) give the order A, B. A's winner is 6,
// first held by index 2, and B's is 7 at index 1, so the result is {2, 1}.
std::vector<std::size_t> ChooseGroupDefinitions(const std::vector<device::GroupTableEntry>& entries)
{
    std::unordered_map<device::DUID, std::vector<std::size_t>, device::DUIDHash> byGroup;
    // The hash map has no useful order, so the first occurrences are recorded separately to keep
    // the result's order repeatable.
    std::vector<device::DUID> order;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto& indices = byGroup[entries[i].duid];
        if (indices.empty())
            order.push_back(entries[i].duid);
        indices.push_back(i);
    }
    std::vector<std::size_t> chosen;
    chosen.reserve(order.size());
    for (const device::DUID& duid : order) {
        const std::vector<std::size_t>& ofGroup = byGroup[duid];
        const uint32_t winner = Vote(entries, ofGroup);
        // Entries with the winning word count as the same definition, so the first one stands for
        // them all and the search stops there.
        for (std::size_t index : ofGroup)
            if (entries[index].check == winner) {
                chosen.push_back(index);
                break;
            }
    }
    return chosen;
}

int RebuildGroupsFromDevices(SystemDevices& devices, SystemDesigner& designer, bool onlyVirtual)
{
    const std::vector<device::CDeviceHandler*> handlers = TakingPart(devices, onlyVirtual);

    std::vector<device::GroupTableEntry> entries;
    for (device::CDeviceHandler* handler : handlers) {
        device::GroupImportMap table;
        handler->ImportVerifyInfoTable(table);
        for (auto& [duid, entry] : table) {
            // The device id and check word must be set before the entry is copied into the list:
            // the vote compares check, and the chosen entry is handed to the designer with its
            // devid.
            entry.devid = handler->GetDeviceKey();
            entry.check = entry.GetCheckWord();
            entries.push_back(entry);
        }
    }
    const std::vector<std::size_t> chosen = ChooseGroupDefinitions(entries);

    for (device::CDeviceHandler* handler : handlers)
        designer.PlaceDeviceCtrl(handler->GetDeviceInfo(), handler->GetGroupVerifyInfo());

    // An empty id is voted on like any other, but it names no group, so it gets no tile.
    for (std::size_t index : chosen)
        if (!entries[index].duid.IsEmpty())
            designer.AddGroupCtrlFromDevice(entries[index]);

    // Membership comes from each device's own slots and not from the winning entry, so a device
    // whose definition lost the vote still joins its channels to the group with that id.
    for (device::CDeviceHandler* handler : handlers) {
        const int devid = handler->GetDeviceKey();
        // A copy: joining a channel changes the entries.
        const std::vector<device::CGroupInfo> slots = handler->Groups().GetEntries();
        for (const device::CGroupInfo& slot : slots) {
            if (!slot.IsInUse())
                continue;
            // The record carries the slot's id and name and marks the group as one that comes from
            // a device.
            device::_GroupInfoGui group;
            group.typeText = device::kGroupTypeTextFromDevice;
            group.name = slot.name;
            group.flag = true;
            group.features = device::GroupFeature::FromDevice;
            group.id = slot.duid;
            group.typeId = device::kGroupTypeFromDevice;
            // One call per channel: a slot with channels 0 and 2 makes two calls with the same
            // record.
            for (int channel : slot.channels)
                devices.Group_AddDevice(devid, group, channel);
        }
    }
    return 0;
}

} // namespace sysfile
