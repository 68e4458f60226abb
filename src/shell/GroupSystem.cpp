/*
 * Keeps the main window's groups and ties each handler to its object list in the hub and its tab
 * and page in the view. Adding a group copies the type's list, which yields the group id, then
 * makes the handler, the map entry and the widgets. Later requests find the group by id or DUID
 * and go to its handler, which reaches devices and widgets through the GroupHandlerServices
 * overrides here. mapLock_ guards groups_ and is not recursive, so handler work such as LeaveAll,
 * SetName or destruction runs with it released.
 */
#include "shell/GroupSystem.h"

#include "base/Log.h"
#include "device/CDefaultGroupHandler2.h"
#include "device/CDeviceHandler.h"
#include "model/CDispatchBase.h"
#include "model/DeviceObjectMap.h"
#include "model/ObjectList.h"
#include "model/ObjectO.h"
#include "shell/DeviceSystem.h"
#include "shell/GroupWindowView.h"

#include <algorithm>

namespace shell {

namespace {
constexpr int kGroupNameTries = 1000;
}

GroupSystem::GroupSystem(model::CDispatchBase& hub, DeviceSystem& devices, GroupWindowView& view,
                         std::function<bool()> isGuiThread)
    : hub_(hub), devices_(devices), view_(view), isGuiThread_(std::move(isGuiThread))
{
}

// The handlers were given this object as their services, so they are destroyed here, while the
// map, its lock and the other members still exist.
GroupSystem::~GroupSystem() { DeleteAllGroups(); }

void GroupSystem::CheckMainThread(const std::string& function) const
{
    // A call from another thread is only logged and then goes on. Without an isGuiThread function
    // nothing is checked.
    if (isGuiThread_ && !isGuiThread_())
        base::WriteLogLine("CheckMainThread: ERROR not main Thread in Function=" + function);
}

// The group map -------------------------------------------------------------------------------------

int GroupSystem::registerTypeList(device::GroupInfo& info)
{
    std::lock_guard lock(listLock_);
    // Type 0 counts as success but registers nothing and leaves groupid as it was; GUI_AddGroup
    // then refuses it with -3.
    if (info.Type == 0)
        return 0;
    const model::ObjectList* type = hub_.GetTypeLists().FindList(static_cast<uint32_t>(info.Type));
    if (!type)
        return -2;
    // The group gets its own copy of the type's list, and the id the hub returns for that copy
    // becomes the group id. It must therefore be set before the handler and the map entry are made
    // from info.
    info.groupid = hub_.AddObjectList(std::make_unique<model::ObjectList>(*type));
    return 0;
}

int GroupSystem::GUI_AddGroup(device::GroupInfo& info)
{
    CheckMainThread("Sonvard3::GUI_AddGroup");
    if (registerTypeList(info) < 0)
        return -2;
    if (info.Type != device::kGroupType1Ch && info.Type != device::kGroupTypeFromDevice) {
        // A refused group leaves no list behind.
        if (info.Type != 0)
            hub_.RemoveObjectList(info.groupid);
        return -3;
    }
    // If no generated name is free, UserName stays empty and the group is still added.
    if (info.UserName.empty())
        MakeUniqueGroupName(info.UserName);
    auto handler = std::make_unique<device::CDefaultGroupHandler2>(info, &hub_, this);
    // The handler lives on the heap, so this reference stays valid when the pointer moves into the
    // map and when the vector grows later.
    device::CGroupHandler2& added = *handler;
    {
        std::lock_guard lock(mapLock_);
        // The entry goes in before the page is created, so that a lookup by id during
        // CreateGroupGUI already finds the group.
        groups_.push_back({info.groupid, std::move(handler)});
    }
    view_.CreateGroupGUI(info);
    {
        std::lock_guard lock(mapLock_);
        // mapLock_ is held during this call, so AddGroupTab must not look up a group on the same
        // thread.
        view_.AddGroupTab(info.groupid, info.UserName);
    }
    added.SetName(info.UserName);
    return 0;
}

// An unknown groupid changes nothing, though the progress steps are still reported. leaveDevices
// matters only when keepMembers is false, since LeaveAll is its one user.
void GroupSystem::GUI_RemoveGroup(int groupid, bool keepMembers, bool withProgress, bool leaveDevices)
{
    CheckMainThread("Sonvard3::GUI_RemoveGroup");
    SV_LOG(base::LogDebug, "Sonvard3::GUI_RemoveGroup: groupid=", groupid);
    if (withProgress && progressStep_)
        progressStep_("Remove Group=" + std::to_string(groupid));
    device::CGroupHandler2* handler = FindGroupHandler(groupid);
    if (handler) {
        if (!keepMembers)
            handler->LeaveAll(leaveDevices);
        // The group is still in the map here, so the handler can be found by id while it takes
        // down its own part of the window.
        handler->GUI_RemoveGroup();
        std::unique_ptr<device::CGroupHandler2> gone;
        {
            std::lock_guard lock(mapLock_);
            const auto at = std::find_if(groups_.begin(), groups_.end(), [groupid](const Entry& e) { return e.groupid == groupid; });
            // Ownership moves out under the lock, but the destructor runs after the lock is
            // released; a lookup made from it would otherwise deadlock.
            gone = std::move(at->handler);
            groups_.erase(at);
        }
        // The handler was built with the hub, so it goes before the hub entry and the object list
        // it works with.
        gone.reset();
        view_.RemoveDesignerTile(groupid);
        hub_.RemoveDevice(groupid);
        hub_.RemoveObjectList(groupid);
    }
    if (withProgress && progressStep_)
        progressStep_("Remove Group=" + std::to_string(groupid) + "DONE");
}

void GroupSystem::GUI_SelectGroup(int groupid, bool skip)
{
    CheckMainThread("Sonvard3::GUI_SelectGroup");
    if (!skip && view_.CurrentGroupTab() != groupid)
        view_.ShowGroupTab(groupid);
}

device::CGroupHandler2* GroupSystem::FindGroupHandler(int groupid) const
{
    std::lock_guard lock(mapLock_);
    for (const Entry& entry : groups_)
        if (entry.groupid == groupid)
            return entry.handler.get();
    return nullptr;
}

int GroupSystem::FindGroupIndexByDUID(const device::DUID& duid) const
{
    // Without this check, an empty DUID could match a group that has none yet.
    if (duid.IsEmpty())
        return -1;
    std::lock_guard lock(mapLock_);
    for (size_t i = 0; i < groups_.size(); ++i)
        if (groups_[i].handler->GetInfo().duid == duid)
            return static_cast<int>(i);
    return -1;
}

device::CGroupHandler2* GroupSystem::FindGroupHandlerByDUID(const device::DUID& duid) const
{
    const int index = FindGroupIndexByDUID(duid);
    if (index < 0)
        return nullptr;
    std::lock_guard lock(mapLock_);
    return groups_[size_t(index)].handler.get();
}

int GroupSystem::Group_AddDevice(int devid, const device::_GroupInfoGui& group, int channel)
{
    device::CGroupHandler2* handler = FindGroupHandlerByDUID(group.id);
    return handler ? handler->Group_AddDevice(devid, group, channel) : -1;
}

int GroupSystem::Group_RemoveDevice(int devid, const device::_GroupInfoGui& group, int channel)
{
    device::CGroupHandler2* handler = FindGroupHandlerByDUID(group.id);
    return handler ? handler->Group_RemoveDevice(devid, group, channel) : -1;
}

void GroupSystem::ChangeDevIdInGroups(int oldDevid, int newDevid)
{
    // Works on a copy of the ids and looks each one up again, so mapLock_ is free during the
    // handler call and a group that has gone meanwhile is skipped.
    for (int groupid : GetGroupIds())
        if (auto* handler = FindGroupHandler(groupid))
            handler->ChangeDevId(oldDevid, newDevid);
}

void GroupSystem::LeaveAllGroups(int devid)
{
    for (int groupid : GetGroupIds())
        if (auto* handler = FindGroupHandler(groupid))
            handler->ClearDevices({devid});
}

bool GroupSystem::IsGroupNameUnique(const std::string& name, int ignoredGroupId) const
{
    if (name.empty())
        return false;
    std::lock_guard lock(mapLock_);
    return std::none_of(groups_.begin(), groups_.end(), [&](const Entry& e) {
        const device::GroupInfo& info = e.handler->GetInfo();
        // A group may keep its own name: group 7 passes with its current name when ignoredGroupId
        // is 7. With 0, every group counts.
        return info.UserName == name && (ignoredGroupId == 0 || info.groupid != ignoredGroupId);
    });
}

bool GroupSystem::MakeUniqueGroupName(std::string& name) const
{
    // Takes the lowest free number from 0 to 999: with GROUP_0 and GROUP_2 in use, the result is
    // GROUP_1. If all are taken, name is left unchanged and false is returned.
    for (int n = 0; n < kGroupNameTries; ++n) {
        std::string candidate = "GROUP_" + std::to_string(n);
        if (IsGroupNameUnique(candidate)) {
            name = std::move(candidate);
            return true;
        }
    }
    return false;
}

void GroupSystem::DeleteAllGroups()
{
    // Takes one handler at a time, oldest first, and destroys it outside the lock; emptiness is
    // checked again on each pass. Unlike GUI_RemoveGroup, this removes no tile or object list
    // itself.
    while (true) {
        std::unique_ptr<device::CGroupHandler2> first;
        {
            std::lock_guard lock(mapLock_);
            if (groups_.empty())
                return;
            first = std::move(groups_.front().handler);
            groups_.erase(groups_.begin());
        }
        first.reset();
    }
}

int GroupSystem::GetCount() const
{
    std::lock_guard lock(mapLock_);
    return static_cast<int>(groups_.size());
}

std::vector<int> GroupSystem::GetGroupIds() const
{
    std::lock_guard lock(mapLock_);
    std::vector<int> ids;
    for (const Entry& entry : groups_)
        ids.push_back(entry.groupid);
    return ids;
}

// Grouping commands ----------------------------------------------------------------------------------

void GroupSystem::CheckForGrouping(int devid, const device::_GroupInfoGui& group, std::vector<device::_GROUPSTATE>& states)
{
    if (devid == -1)
        return;
    // An unknown device is logged and adds nothing to states, which GroupCommand then treats as no
    // answer.
    if (device::CDeviceHandler* handler = devices_.FindDeviceHandler(devid))
        handler->GetGroupStates(group, states);
    else
        SV_LOG(base::LogWarning, "Sonvard3::CheckForGrouping: ERROR unkown device=", devid);
}

void GroupSystem::GroupCommand(int command, GroupRequest& r)
{
    // r.id is a device id for some commands and a group id for others, so each lookup is made only
    // for the commands that read it that way.
    device::CDeviceHandler* device = (command >= 4 && command <= 6) ? devices_.FindDeviceHandler(r.id) : nullptr;
    device::CGroupHandler2* group = (command == 3 || command == 7) ? FindGroupHandler(r.id) : nullptr;
    switch (command) {
    case 0: r.result = Group_AddDevice(r.id, r.info, r.argument); break;
    case 1: r.result = Group_RemoveDevice(r.id, r.info, r.argument); break;
    case 2: {
        std::vector<device::_GROUPSTATE> states;
        CheckForGrouping(r.id, r.info, states);
        for (device::_GROUPSTATE state : states)
            r.list.push_back(state);
        // With no states the caller's preset result stands, so a default request ends with -2 and
        // an empty list. Commands 3 and 7 likewise write result only when the group is unknown.
        if (!states.empty())
            r.result = 0;
        break;
    }
    case 3:
        // The payload is the group's new name, NUL-padded.
        if (group)
            group->SetName(model::BytesToString(std::vector<char>(r.payload.begin(), r.payload.end())));
        else
            r.result = -1;
        break;
    case 4: r.result = device ? device->GCheckGroups(r.argument != 0, nullptr) : -1; break;
    case 5: r.result = device ? device->GPublishGroupTable() : -1; break;
    case 6: r.result = device ? device->HasGroupEntries() : -1; break;
    case 7:
        if (group)
            group->GetDevices(r.list);
        else
            r.result = -1;
        break;
    default: break;
    }
}

void GroupSystem::UpdateGroupValuesFromTable(int devid)
{
    if (devid == -1)
        return;
    if (device::CDeviceHandler* handler = devices_.FindDeviceHandler(devid))
        handler->UpdateGroupValuesFromTable();
    else
        SV_LOG(base::LogWarning, "Sonvard3::UpdateGroupValuesFromTable: ERROR unkown device=", devid);
}

int GroupSystem::GetGroupInfo(int groupid, device::GroupInfo& out) const
{
    const device::CGroupHandler2* handler = FindGroupHandler(groupid);
    // For an unknown group, out keeps its previous content.
    if (!handler)
        return -1;
    out = handler->GetInfo();
    return 0;
}

// GroupHandlerServices --------------------------------------------------------------------------------

device::GroupEngine* GroupSystem::FindDeviceGroups(int devid)
{
    device::CDeviceHandler* handler = devices_.FindDeviceHandler(devid);
    // The pointer refers to the handler's own engine, so it must not be kept beyond the life of
    // the device handler.
    return handler ? &handler->Groups() : nullptr;
}

int GroupSystem::Group_SetValue(int devid, const device::DUID& duid, int kind, int band, int value)
{
    device::CDeviceHandler* handler = devices_.FindDeviceHandler(devid);
    if (!handler) {
        SV_LOG(base::LogWarning, "Sonvard3::Group_SetValue: ERROR unkown device=", devid);
        return -1;
    }
    return handler->GSetValue(duid, kind, band, value);
}

// Writes a whole table entry for the group, where the other overload sets one value chosen by kind
// and band. In both, -1 reports an unknown device and other results come from the device handler.
int GroupSystem::Group_SetValue(int devid, const device::DUID& duid, const std::vector<int>& words)
{
    device::CDeviceHandler* handler = devices_.FindDeviceHandler(devid);
    if (!handler) {
        SV_LOG(base::LogWarning, "Sonvard3::Group_SetValue: ERROR unkown device=", devid);
        return -1;
    }
    return handler->GSetTableEntry(duid, words);
}

// This and the remaining overrides go straight to the view and take neither lock.
void GroupSystem::SetGroupTabText(int groupid, const std::string& text) { view_.SetGroupTabText(groupid, text); }

void GroupSystem::RemoveGroupTab(int groupid) { view_.RemoveGroupTab(groupid); }

void GroupSystem::RemoveGroupPage(int groupid) { view_.RemoveGroupPage(groupid); }

bool GroupSystem::FindGroupPage(int groupid, std::vector<device::GroupBandDiagram*>& diagrams)
{
    return view_.FindGroupPage(groupid, diagrams);
}

void GroupSystem::ShowGroupMessage(const std::string& text) { view_.ShowGroupMessage(text); }

bool GroupSystem::IsDUID(const device::DUID& duid) const { return view_.IsDUID(duid); }

void GroupSystem::GenerateDUID(device::DUID& duid, const std::string& prefix) { view_.GenerateDUID(duid, prefix); }

std::string GroupSystem::FindGroupCtrl(const device::DUID& duid) const { return view_.FindGroupCtrl(duid); }

void GroupSystem::AddGroupCtrl(const device::NewBar_Group& group, pugi::xml_node stored)
{
    view_.AddGroupCtrl(group, stored);
}

} // namespace shell
