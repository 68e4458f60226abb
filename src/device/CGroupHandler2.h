#pragma once

// The PC side of one device group: owns nothing of the devices, knows its member devices and
// turns every change of the group's own objects (its list in the hub under its groupid) into
// writes to the group slots of its members. Also writes and reads its element of the system file.
//
// Threading: created, renamed, joined, left, removed from the GUI and destroyed on the GUI thread.
// The value callbacks run on the thread that publishes a group object; the member set is guarded
// so that they may run while the GUI thread changes it.

#include "device/CP2.h"
#include "device/GroupRecords.h"
#include "device/NewBar_Group.h"
#include "model/CDispatchObject.h"
#include "model/CDispatchObject0.h"

#include <pugixml.hpp>

#include <mutex>
#include <string>
#include <vector>

namespace model {
class CDispatchBase;
}

namespace device {

class GroupEngine;
class GroupHandlerServices;

// Group objects.
namespace GroupHandlerObject {
inline constexpr int kGroupId = 62003;
inline constexpr int kMemberArraySid = 1;
inline constexpr int kNameSid = 2;
inline constexpr int kBandCountSid = 6;
inline constexpr int kGainSid = 10;
inline constexpr int kMuteSid = 11;
inline constexpr int kDelaySid = 12;
inline constexpr int kTableEntrySid = 14;
inline constexpr int kBandId = 62010;
inline constexpr int kBandSidBase = 10;
inline constexpr int kNameCopyId = 61032;
inline constexpr int kMemberArrayTargetId = 7;
inline constexpr int kMemberArrayTargetSid = 10;
inline constexpr int kPageBands = 7;
inline constexpr int kSystemMask = 0x2100;
inline constexpr int kParseMask = 0x2000;
} // namespace GroupHandlerObject

class CGroupHandler2 : public model::CDispatchObject0,
                       public model::CDispatchObject<int>,
                       public model::CDispatchObject<char>,
                       public model::CDispatchObject<float> {
public:
    CGroupHandler2(const GroupInfo& info, model::CDispatchBase* hub, GroupHandlerServices* mainWindow);
    CGroupHandler2(const CGroupHandler2&) = delete;
    CGroupHandler2& operator=(const CGroupHandler2&) = delete;
    ~CGroupHandler2() override;

    using model::CDispatchObject0::Dump;
    virtual std::string Dump();
    virtual bool IsGroupHandler() const { return true; }
    virtual std::string SystemToXML();
    virtual int ParseSystemXML(pugi::xml_node group);
    virtual void SetName(const std::string& name);
    virtual void PushValuesToDevice(int devid) = 0;
    virtual void UpdateGroup(int devid) = 0;

    // 1 already on the channel, 0 joined; -1 no handler, -2 record refused, -4 no free slot,
    // -5 no free group entry on the device, -10 any other state (a channel outside the device).
    int Group_AddDevice(int devid, const _GroupInfoGui& group, int channel);
    // 0 left; -1 no handler, -2 record refused, -3 the channel does not carry the group.
    int Group_RemoveDevice(int devid, const _GroupInfoGui& group, int channel);
    void ChangeDevId(int oldDevid, int newDevid);
    void ClearDevices(const std::vector<int>& devids);
    int GetDevices(std::vector<int>& out) const;
    void LeaveAll(bool leaveDevices);
    void GUI_RemoveGroup();
    // Mode 1 hides band b of the group page's diagrams bound to objectId, mode 2 shows it.
    int SetBandShown(int devid, int objectId, int band, int mode);

    const GroupInfo& GetInfo() const { return info; }
    int GetGroupId() const { return info.groupid; }

protected:
    std::vector<int> Members() const;
    // The first int of a group object; 0 when it has none.
    int ReadOwnInt(int id, int sid) const;
    std::vector<int> ReadOwnInts(int id, int sid) const;
    void ForwardToMembers(int kind, int band, int value);
    int PublishInts(int devid, model::Obj key, const std::vector<int>& values, int flags, bool asSender)
    {
        return Publish(devid, key, values, flags, asSender);
    }

    CP2 clipboard;
    GroupInfo info;
    model::CDispatchBase* pDispatch;
    GroupHandlerServices* pMainWindow;

private:
    // The group part of a device's handler and its channels' states towards group: 0; -1 no
    // handler; -2 the group record is refused.
    int FindMemberStates(int devid, const _GroupInfoGui& group, GroupEngine*& groups,
                         std::vector<_GROUPSTATE>& states);
    void RemoveRegistrations();
    // The designer's record of the group's tile.
    NewBar_Group DesignerRecord(int type, const std::string& name, const std::string& typeName) const;

    mutable std::mutex membersLock;
    std::vector<int> members;
    bool guiRemoved = false;
};

} // namespace device
