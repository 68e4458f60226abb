#pragma once

// The groups of the main window: group map (group id -> owned group handler, in the order
// added) with each group's object list, page and tab; finding groups by id or DUID; adding and
// removing device channels; and the grouping commands the rack designer and the group handlers
// send through the main window to the device handlers.
//
// Threading: GUI thread, except Group_SetValue and FindDeviceGroups, which the group handlers
// call on any thread that publishes a group object. The group list lock guards the lookup and
// copy of a type's list, the group map lock the map; they are never held together.

#include "device/CGroupHandler2.h"
#include "device/GroupRecords.h"
#include "device/GroupServices.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace model {
class CDispatchBase;
}

namespace shell {

class DeviceSystem;
class GroupWindowView;

// The request record of GroupCommand.
struct GroupRequest {
    int32_t id = -1;                  // device id (commands 0, 1, 2, 4, 5, 6) or group id (3, 7)
    device::_GroupInfoGui info;       // commands 0, 1, 2
    int32_t argument = 0;             // commands 0, 1: the channel; 4: a flag
    std::vector<int32_t> list;        // out: slot states (2) or member device ids (7)
    std::array<uint8_t, 16> payload{}; // command 3: the group's new name, NUL-padded
    int32_t result = -2;              // out; callers preset it
};

class GroupSystem final : public device::GroupHandlerServices {
public:
    GroupSystem(model::CDispatchBase& hub, DeviceSystem& devices, GroupWindowView& view,
                std::function<bool()> isGuiThread);
    ~GroupSystem() override;
    GroupSystem(const GroupSystem&) = delete;
    GroupSystem& operator=(const GroupSystem&) = delete;

    // Progress steps of a removal with progress.
    void SetProgressStep(std::function<void(const std::string&)> step) { progressStep_ = std::move(step); }

    // The group map ---------------------------------------------------------------------------------
    // 0; -2 when the type has no object list; -3 when the type is not 1102 or 1103.
    int GUI_AddGroup(device::GroupInfo& info);
    void GUI_RemoveGroup(int groupid, bool keepMembers, bool withProgress, bool leaveDevices);
    void GUI_SelectGroup(int groupid, bool skip);
    device::CGroupHandler2* FindGroupHandler(int groupid) const;
    int FindGroupIndexByDUID(const device::DUID& duid) const;
    device::CGroupHandler2* FindGroupHandlerByDUID(const device::DUID& duid) const;
    int Group_AddDevice(int devid, const device::_GroupInfoGui& group, int channel);
    int Group_RemoveDevice(int devid, const device::_GroupInfoGui& group, int channel);
    void ChangeDevIdInGroups(int oldDevid, int newDevid);
    bool MakeUniqueGroupName(std::string& name) const;
    // The name is not empty and no group carries it but the one of ignoredGroupId (0: none).
    bool IsGroupNameUnique(const std::string& name, int ignoredGroupId = 0) const;
    void DeleteAllGroups();
    // Removes a device from every group (the removal of a device).
    void LeaveAllGroups(int devid);
    int GetCount() const;
    std::vector<int> GetGroupIds() const;

    // Grouping commands -----------------------------------------------------------------------------
    void CheckForGrouping(int devid, const device::_GroupInfoGui& group, std::vector<device::_GROUPSTATE>& states);
    void GroupCommand(int command, GroupRequest& request);
    void UpdateGroupValuesFromTable(int devid);
    int GetGroupInfo(int groupid, device::GroupInfo& out) const;

    // GroupHandlerServices.
    device::GroupEngine* FindDeviceGroups(int devid) override;
    int Group_SetValue(int devid, const device::DUID& duid, int kind, int band, int value) override;
    int Group_SetValue(int devid, const device::DUID& duid, const std::vector<int>& words) override;
    void SetGroupTabText(int groupid, const std::string& text) override;
    void RemoveGroupTab(int groupid) override;
    void RemoveGroupPage(int groupid) override;
    bool FindGroupPage(int groupid, std::vector<device::GroupBandDiagram*>& diagrams) override;
    void CheckMainThread(const std::string& function) const override;
    void ShowGroupMessage(const std::string& text) override;
    bool IsDUID(const device::DUID& duid) const override;
    void GenerateDUID(device::DUID& duid, const std::string& prefix) override;
    std::string FindGroupCtrl(const device::DUID& duid) const override;
    void AddGroupCtrl(const device::NewBar_Group& group, pugi::xml_node stored) override;

private:
    struct Entry {
        int groupid;
        std::unique_ptr<device::CGroupHandler2> handler;
    };
    int registerTypeList(device::GroupInfo& info);

    model::CDispatchBase& hub_;
    DeviceSystem& devices_;
    GroupWindowView& view_;
    std::function<bool()> isGuiThread_;
    std::function<void(const std::string&)> progressStep_;
    std::mutex listLock_;         // the group list lock
    mutable std::mutex mapLock_;  // the group map lock
    std::vector<Entry> groups_;
};

} // namespace shell
