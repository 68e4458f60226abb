/*
 * Runs one group that spans several devices: it keeps the list of member devices, passes values
 * and names on to them, and maintains the group's own object list, tab and page. Joining and
 * leaving first go through the device's GroupEngine, and the member list follows the engine's
 * result. membersLock protects only that list; loops that call into members work on a copy, so no
 * outside call is made from them under the lock. The XML methods save and restore the group's
 * settings. GUI_RemoveGroup takes everything down once, at the latest from the destructor.
 */
#include "device/CGroupHandler2.h"

#include "base/Log.h"
#include "base/XmlWriter.h"
#include "device/GroupEngine.h"
#include "device/GroupServices.h"
#include "model/CDispatchBase.h"
#include "model/ObjectListXml.h"

#include <algorithm>

namespace device {

using model::Obj;
namespace GH = GroupHandlerObject;

CGroupHandler2::CGroupHandler2(const GroupInfo& info_, model::CDispatchBase* hub, GroupHandlerServices* mainWindow)
    : model::CDispatchObject<int>(this), model::CDispatchObject<char>(this), model::CDispatchObject<float>(this),
      info(info_), pDispatch(hub), pMainWindow(mainWindow)
{
}

CGroupHandler2::~CGroupHandler2()
{
    // Dispatch is stopped before the teardown, so that hub callbacks do not reach a group whose
    // page and list are being removed.
    StopDispatch();
    GUI_RemoveGroup();
}

std::string CGroupHandler2::Dump()
{
    const std::string rule(42, '=');
    return rule + "\n" + "Class CGroupHandler\n" + info.ToString() + rule + "\n";
}

std::vector<int> CGroupHandler2::Members() const
{
    std::lock_guard guard(membersLock);
    return members;
}

// Gives an empty vector when there is no hub or the group has no object list. ReadOwnInt turns an
// empty result into 0, so use this method where a missing value must differ from 0.
std::vector<int> CGroupHandler2::ReadOwnInts(int id, int sid) const
{
    auto list = pDispatch ? pDispatch->FindObjectList(info.groupid) : nullptr;
    if (!list)
        return {};
    std::vector<int> values;
    list->ReadValues(Obj(id, sid).Key(), values);
    return values;
}

int CGroupHandler2::ReadOwnInt(int id, int sid) const
{
    const auto values = ReadOwnInts(id, sid);
    return values.empty() ? 0 : values[0];
}

void CGroupHandler2::ForwardToMembers(int kind, int band, int value)
{
    for (int member : Members())
        pMainWindow->Group_SetValue(member, info.duid, kind, band, value);
}

// Shared first step of adding and removing: 0 means groups and states are filled, -1 that the
// device has no group engine, and -2 that the engine could not give the states.
int CGroupHandler2::FindMemberStates(int devid, const _GroupInfoGui& group, GroupEngine*& groups,
                                     std::vector<_GROUPSTATE>& states)
{
    groups = pMainWindow->FindDeviceGroups(devid);
    if (!groups)
        return -1;
    return groups->GetGroupStates(group, states) < 0 ? -2 : 0;
}

// Returns 0 when the channel joined now and 1 when it was already in the group; negative values
// mean nothing was added to the member list. The values are pushed in both successful cases, so
// adding again also refreshes the device.
int CGroupHandler2::Group_AddDevice(int devid, const _GroupInfoGui& group, int channel)
{
    std::vector<_GROUPSTATE> states;
    GroupEngine* groups = nullptr;
    if (const int failure = FindMemberStates(devid, group, groups, states))
        return failure;
    if (channel < 0 || channel >= int(states.size()))
        return -10;
    switch (states[channel]) {
    case GroupOnChannel:
        break;
    case GroupSlotsFull:
        return -4;
    case GroupSlotFree: {
        // A device that does not know the group yet gets a new entry with the channel as a bit
        // mask, so channel 3 passes 8. A device that already has the entry only subscribes the
        // further channel.
        const int joined = groups->FindGroupEntry(group.id) < 0
                               ? groups->GAddAndSubscribe(group.id, group.name, 1 << channel, group.features)
                               : groups->GSubscribe(group.id, channel, true, -1);
        // A join the device refused leaves the device out of the group.
        if (joined == -1)
            return -5;
        if (joined < 0)
            return -4;
        break;
    }
    default:
        return -10;
    }
    {
        std::lock_guard guard(membersLock);
        // Members are devices, not channels: a device that joins with several channels is listed
        // once.
        if (std::find(members.begin(), members.end(), devid) == members.end())
            members.push_back(devid);
    }
    PushValuesToDevice(devid);
    // states was read before the join, so it still tells whether the channel had been in the group
    // beforehand.
    return states[channel] == GroupOnChannel ? 1 : 0;
}

int CGroupHandler2::Group_RemoveDevice(int devid, const _GroupInfoGui& group, int channel)
{
    std::vector<_GROUPSTATE> states;
    GroupEngine* groups = nullptr;
    if (const int failure = FindMemberStates(devid, group, groups, states))
        return failure;
    if (channel < 0 || channel >= int(states.size()) || states[channel] != GroupOnChannel)
        return -3;
    groups->GSubscribe(group.id, channel, false, -1);
    // The device stays a member while other channels still use the group. It is taken off the list
    // only once its engine no longer has an entry for the group.
    if (groups->FindGroupEntry(group.id) < 0) {
        std::lock_guard guard(membersLock);
        auto member = std::find(members.begin(), members.end(), devid);
        if (member == members.end())
            SV_LOG(base::LogNone, "CGroupHandler2::Group_RemoveDevice: ERROR Device bereits ausgetragen");
        else
            members.erase(member);
    }
    return 0;
}

void CGroupHandler2::ChangeDevId(int oldDevid, int newDevid)
{
    SV_LOG(base::LogDebug, "CGroupHandler2::ChangeDevId: #############");
    std::lock_guard guard(membersLock);
    std::replace(members.begin(), members.end(), oldDevid, newDevid);
}

void CGroupHandler2::ClearDevices(const std::vector<int>& devids)
{
    SV_LOG(base::LogDebug, "CGroupHandler2::ClearDevices:");
    std::lock_guard guard(membersLock);
    for (int devid : devids)
        std::erase(members, devid);
}

int CGroupHandler2::GetDevices(std::vector<int>& out) const
{
    out = Members();
    return int(out.size());
}

// With leaveDevices false only the list is emptied, and the devices keep their subscriptions.
void CGroupHandler2::LeaveAll(bool leaveDevices)
{
    if (leaveDevices)
        for (int member : Members())
            if (GroupEngine* groups = pMainWindow->FindDeviceGroups(member))
                groups->GUnsubscribeAll(info.duid);
    std::lock_guard guard(membersLock);
    members.clear();
}

void CGroupHandler2::SetName(const std::string& name)
{
    info.UserName = name;
    pMainWindow->SetGroupTabText(info.groupid, name);
    // The name object holds a fixed 16 bytes, while the tab and the member devices are given the
    // full name.
    model::CDispatchObject<char>::NotifyChars(info.groupid, Obj(GH::kGroupId, GH::kNameSid),
                                              model::StringToFixedBytes(name, 16), 0, true);
    for (int member : Members())
        if (GroupEngine* groups = pMainWindow->FindDeviceGroups(member))
            groups->SetGroupName(info.duid, name);
}

// Mode 1 hides a band and zeroes its four values; mode 2 shows it again and announces the values
// as they stand, without bringing back the zeroed ones. Other modes change nothing and return 0.
// Without an open group page the result is -1 and no value is touched.
int CGroupHandler2::SetBandShown(int devid, int objectId, int band, int mode)
{
    std::vector<GroupBandDiagram*> diagrams;
    if (!pMainWindow->FindGroupPage(info.groupid, diagrams))
        return -1;
    const int sid = GH::kBandSidBase + 4 * band;
    if (mode == 1) {
        for (int k = 0; k < 4; ++k)
            PublishInts(devid, Obj(objectId, sid + k), {0}, k < 2 ? 6 : 2, true);
        for (auto* diagram : diagrams)
            if (diagram->GetBoundObjectId() == objectId && diagram->HasBand(band))
                diagram->RemoveBand(band);
    } else if (mode == 2) {
        for (int k = 0; k < 4; ++k)
            pDispatch->FindAndNotifyObject(devid, Obj(objectId, sid + k), model::ValueKeep, 8, nullptr);
        for (auto* diagram : diagrams)
            if (diagram->GetBoundObjectId() == objectId && !diagram->HasBand(band))
                diagram->AddBand(band);
    }
    return 0;
}

void CGroupHandler2::RemoveRegistrations()
{
    UnsubscribeAll();
    if (pDispatch) {
        pDispatch->RemoveDevice(info.groupid);
        pDispatch->RemoveObjectList(info.groupid);
    }
}

void CGroupHandler2::GUI_RemoveGroup()
{
    if (guiRemoved)
        return;
    // Set before the work starts, so a nested call or the later one from the destructor returns at
    // once.
    guiRemoved = true;
    pMainWindow->CheckMainThread("CGroupHandler2::GUI_RemoveGroup");
    pMainWindow->RemoveGroupTab(info.groupid);
    pMainWindow->RemoveGroupPage(info.groupid);
    RemoveRegistrations();
}

std::string CGroupHandler2::SystemToXML()
{
    auto list = pDispatch ? pDispatch->FindObjectList(info.groupid) : nullptr;
    if (!list)
        return {};
    // The id is written to the live list before the copy is made, so that the description built
    // from the copy carries it.
    list->uid = info.groupid;
    const model::ObjectList copy(*list);
    const std::string head = base::XmlTag("head").Nested(model::DescriptionToXML(copy, GH::kSystemMask, false, false));
    const std::string content = head + "\n" + base::XmlTag("slots").Inline({}) + "\n" +
                                base::XmlTag("gui").Nested(pMainWindow->FindGroupCtrl(info.duid));
    return base::XmlTag("group")
        .Attr("type", info.Type)
        .Attr("name", info.UserName)
        .Attr("GroupTypeName", info.TypeName)
        .Nested(content);
}

// Combines the names passed in with this group's own DUID and id, so a tile restored from XML
// shows the saved names but belongs to this group.
NewBar_Group CGroupHandler2::DesignerRecord(int type, const std::string& name, const std::string& typeName) const
{
    NewBar_Group record;
    record.Type = type;
    for (int i = 0; i < 4; ++i)
        record.Duid[i] = info.duid.w[i];
    record.devid = info.groupid;
    record.DevName = typeName;
    record.UserName = name;
    return record;
}

int CGroupHandler2::ParseSystemXML(pugi::xml_node group)
{
    const NewBar_Group record = DesignerRecord(group.attribute("type").as_int(), group.attribute("name").value(),
                                               group.attribute("GroupTypeName").value());
    // Set by a parsed object list and cleared by a saved tile that follows it, the order in which
    // SystemToXML writes them. If it is still set at the end, a tile is added from an empty node.
    bool listWithoutTile = false;
    for (pugi::xml_node child : group.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string tag = child.name();
        if (tag == "conninfo")
            continue;
        if (tag == "gui") {
            if (std::string(child.first_child().name()) == "GroupCtrl") {
                pMainWindow->AddGroupCtrl(record, child.first_child());
                listWithoutTile = false;
            }
            continue;
        }
        if (tag != "head") {
            SV_LOG(base::LogNote, "CGroupHandler::skipping unknown tag '", tag, "'");
            continue;
        }
        for (pugi::xml_node part : child.children()) {
            if (part.type() != pugi::node_element)
                continue;
            if (std::string(part.name()) != "objectlist") {
                SV_LOG(base::LogNote, "CGroupHandler::skipping unknown tag '", part.name(), "'");
                continue;
            }
            auto list = pDispatch ? pDispatch->FindObjectList(info.groupid) : nullptr;
            // Starting at -1 makes a missing object list fail in the same way as a parse error.
            int parsed = -1;
            if (list) {
                // The value lock covers only the parsing and is released before the notifications
                // below, so receivers are not called while it is held.
                const auto lock = list->LockValues();
                parsed = model::ParseXML(*list, part, GH::kParseMask, false);
            }
            if (parsed < 0) {
                SV_LOG(base::LogWarning, "Could not parse device preset");
                return -1;
            }
            for (const model::ObjectO& object : *list)
                if (object.IsDirty() && !object.HasAny(model::ObjectFlag::isvirtual))
                    pDispatch->NotifyObject(info.groupid, object.Address(), model::ValueKeep, 0, this);
            // Cleared only after the loop, which uses the dirty mark to find what the parse
            // changed. Otherwise a further object list would announce the same objects again.
            list->SetDirty(-1, 0);
            listWithoutTile = true;
        }
    }
    if (listWithoutTile)
        pMainWindow->AddGroupCtrl(record, pugi::xml_node());
    return 0;
}

} // namespace device
