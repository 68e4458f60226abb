/*
 * Drives the group system through adding, finding, selecting, commanding and removing groups, with
 * a real device system and hub behind it. The window is replaced by a recorder, so the tests
 * compare three views of one action: the return value, the hub's object lists and what the window
 * was told. The fixture first fills the hub with type lists, since groups are built from them, and
 * then ties device removal back to the groups through hooks. Log lines are captured in the
 * fixture, so messages can be checked as well.
 */
#include "shell/GroupSystem.h"

#include "QuietDeviceWindow.h"
#include "base/Log.h"
#include "device/DeviceFakes.h"
#include "model/CDispatchBase.h"
#include "model/DescriptionFiles.h"
#include "model/DeviceObjectMap.h"
#include "models/ModelSimSupport.h"
#include "shell/DeviceSystem.h"
#include "shell/DeviceWindowView.h"
#include "shell/GroupWindowView.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Pages and tabs are held apart because they are created and removed by separate calls; a test can
// thus notice when only one of the two was cleaned up.
class RecordingGroupWindow final : public shell::GroupWindowView {
public:
    void CreateGroupGUI(const device::GroupInfo& info) override { pages.insert(info.groupid); }
    void AddGroupTab(int groupid, const std::string& name) override { tabs[groupid] = name; }
    void SetGroupTabText(int groupid, const std::string& text) override { tabs[groupid] = text; }
    void RemoveGroupTab(int groupid) override { tabs.erase(groupid); }
    void RemoveGroupPage(int groupid) override { pages.erase(groupid); }
    // Tells whether the page exists but leaves the diagram list as it was, so callers get no
    // diagrams from this window.
    bool FindGroupPage(int groupid, std::vector<device::GroupBandDiagram*>&) override { return pages.count(groupid); }
    int CurrentGroupTab() const override { return current; }
    void ShowGroupTab(int groupid) override
    {
        current = groupid;
        // Counts calls rather than changes, so showing the same tab twice would be visible as 2.
        ++switches;
    }
    void ShowGroupMessage(const std::string& text) override { messages.push_back(text); }
    void RemoveDesignerTile(int id) override { designerRemoved.push_back(id); }
    bool IsDUID(const device::DUID& duid) const override { return !duid.IsEmpty(); }
    // The last part counts up from 1, so every DUID made by one window differs from its earlier
    // ones: 1,2,3,1 and then 1,2,3,2.
    void GenerateDUID(device::DUID& duid, const std::string&) override { duid = device::DUID(1, 2, 3, ++generated); }
    std::string FindGroupCtrl(const device::DUID&) const override { return {}; }
    void AddGroupCtrl(const device::NewBar_Group&, pugi::xml_node) override {}

    std::set<int> pages;
    std::map<int, std::string> tabs;
    int current = 0;
    int switches = 0;
    std::vector<std::string> messages;
    std::vector<int> designerRemoved;
    uint32_t generated = 0;
};

// How the designer names a group when it adds a device channel to it.
device::_GroupInfoGui Member(const device::GroupInfo& group)
{
    device::_GroupInfoGui member;
    member.typeText = "Group1CH";
    member.name = group.UserName;
    // The member points to its group by DUID, not by groupid, so pass the info as GUI_AddGroup
    // left it.
    member.id = group.duid;
    member.typeId = 1103;
    member.features = device::GroupFeature::FromDevice;
    return member;
}

struct GroupSystemTest : ::testing::Test {
    GroupSystemTest()
    {
        hub.GetTypeLists() = modeltests::DescribedTypes();
        std::string bytes;
        std::string error;
        model::ReadFileBytes(std::string(SONVARD_SOURCE_DIR) + "/data/groupobj.xml", bytes);
        model::DeviceObjectMap groupTypes;
        model::ReadDescriptionMap(groupTypes, bytes, "", "groupobj.xml", error);
        for (int i = 0; i < groupTypes.GetCount(); ++i)
            hub.GetTypeLists().Add(groupTypes.GetKey(i), model::ObjectList(groupTypes[i]));
        // Puts a copy of the objects of type 1102 under key 1200 as well. That gives a type which
        // has a list and is still refused as a group, unlike 4242, which has no list at all. Type
        // 1102 must already be in the hub here, because the found pointer is dereferenced.
        hub.GetTypeLists().Add(1200u, model::ObjectList(*hub.GetTypeLists().FindList(1102)));
        // Installed after the type lists are loaded, so messages from loading do not end up in the
        // captured log.
        base::SetLogSink([this](std::string_view line) { log.emplace_back(line); });
        // The log level is shared by the whole process; the old value is kept so that the
        // destructor can put it back for later tests.
        logLevel = base::GetLogLevel();
        base::SetLogLevel(7);
        // GroupSystem takes the device system in its constructor, so the device system can learn
        // of the groups only afterwards, through these hooks.
        devices.SetGroupHooks([this](int devid) { groups.LeaveAllGroups(devid); },
                              [this](int id) { groups.GUI_RemoveGroup(id, false, false, true); });
    }
    ~GroupSystemTest() override
    {
        // The sink writes into a member of this fixture. It has to be detached in the destructor
        // body, before the members go, because log is destroyed ahead of the group and device
        // systems and a late message would reach a dead vector.
        base::SetLogSink(nullptr);
        base::SetLogLevel(logLevel);
    }

    bool Logged(const std::string& text) const
    {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

    // Callers that leave out the DUID all get the same one, which a test can use to add two groups
    // with equal DUIDs.
    device::GroupInfo Group(const std::string& name, device::DUID duid = device::DUID(7, 7, 7, 7), int type = 1102)
    {
        device::GroupInfo info;
        info.Type = type;
        info.TypeName = "Group1CH";
        info.UserName = name;
        info.duid = duid;
        return info;
    }

    int AddDevice(int type)
    {
        device::DeviceInfo info;
        info.Type = type;
        // The new id comes back through info, which GUI_AddDevice fills in; a refused device is
        // reported as -1.
        return devices.GUI_AddDevice(info, true) == 0 ? info.devid : -1;
    }

    // The declaration order matters: the device system is built from the hub, the services and the
    // window, and the group system from the device system, so each must stand after what it refers
    // to.
    fakes::FakeApp app{1};
    model::CDispatchBase hub;
    shelltests::QuietDeviceWindow window;
    RecordingGroupWindow groupWindow;
    shell::DeviceSystem devices{hub, app.Services(), window};
    shell::GroupSystem groups{hub, devices, groupWindow, [] { return true; }};
    std::vector<std::string> log;
    int logLevel = 0;
};

TEST_F(GroupSystemTest, AddingNamesTypesAndRegistersGroupsAndRefusalsLeaveNothing)
{
    // An empty name asks the group system to choose one; the three adds below receive GROUP_0 to
    // GROUP_2 in turn.
    device::GroupInfo first = Group("");
    ASSERT_EQ(groups.GUI_AddGroup(first), 0);
    device::GroupInfo second = Group("", device::DUID(8, 8, 8, 8));
    ASSERT_EQ(groups.GUI_AddGroup(second), 0);
    // Carries the same DUID as the first group and must still be accepted.
    device::GroupInfo third = Group("");
    ASSERT_EQ(groups.GUI_AddGroup(third), 0);
    EXPECT_EQ(first.UserName, "GROUP_0");
    EXPECT_EQ(second.UserName, "GROUP_1");
    EXPECT_EQ(third.UserName, "GROUP_2");
    EXPECT_EQ(groupWindow.tabs.at(second.groupid), "GROUP_1");
    // A name is free when no other group carries it; the group being renamed may keep its own.
    EXPECT_FALSE(groups.IsGroupNameUnique("GROUP_1"));
    EXPECT_TRUE(groups.IsGroupNameUnique("GROUP_1", second.groupid));
    EXPECT_FALSE(groups.IsGroupNameUnique("GROUP_1", first.groupid));
    EXPECT_TRUE(groups.IsGroupNameUnique("GROUP_3"));
    // An empty name is refused even for a group that is being renamed.
    EXPECT_FALSE(groups.IsGroupNameUnique("", second.groupid));
    EXPECT_TRUE(groupWindow.pages.count(first.groupid));
    EXPECT_TRUE(hub.FindObjectList(first.groupid) != nullptr);

    // Snapshot taken before the refused adds: a group that fails must leave no key behind in the
    // hub. Type 4242 fails with -2 for want of a list, type 1200 with -3 although it has one.
    const auto keys = hub.GetDeviceKeys();
    device::GroupInfo noList = Group("X", device::DUID(), 4242);
    EXPECT_EQ(groups.GUI_AddGroup(noList), -2);
    device::GroupInfo wrongType = Group("Y", device::DUID(), 1200);
    EXPECT_EQ(groups.GUI_AddGroup(wrongType), -3);
    EXPECT_EQ(hub.GetDeviceKeys(), keys);
    EXPECT_EQ(groups.GetCount(), 3);
}

TEST_F(GroupSystemTest, FindingByDuidSelectingAndRemovingGroups)
{
    device::GroupInfo a = Group("A", device::DUID(1, 1, 1, 1));
    device::GroupInfo b = Group("B", device::DUID(2, 2, 2, 2));
    ASSERT_EQ(groups.GUI_AddGroup(a), 0);
    ASSERT_EQ(groups.GUI_AddGroup(b), 0);
    EXPECT_EQ(groups.FindGroupIndexByDUID(device::DUID(2, 2, 2, 2)), 1);
    EXPECT_EQ(groups.FindGroupIndexByDUID(device::DUID()), -1);
    EXPECT_EQ(groups.FindGroupIndexByDUID(device::DUID(3, 3, 3, 3)), -1);
    device::_GroupInfoGui empty;
    EXPECT_EQ(groups.Group_AddDevice(5, empty, 0), -1);

    // Three calls, one switch: the repeat for the tab already shown does nothing, and the call
    // with true leaves the current tab alone.
    groups.GUI_SelectGroup(b.groupid, false);
    groups.GUI_SelectGroup(b.groupid, false);
    groups.GUI_SelectGroup(a.groupid, true);
    EXPECT_EQ(groupWindow.current, b.groupid);
    EXPECT_EQ(groupWindow.switches, 1);

    std::vector<std::string> steps;
    groups.SetProgressStep([&](const std::string& text) { steps.push_back(text); });
    groups.GUI_RemoveGroup(a.groupid, false, true, true);
    // An unknown id must be harmless: the other group stays, and no designer tile is removed for
    // 99999. The four progress steps are the sum over both removals.
    groups.GUI_RemoveGroup(99999, false, true, true);
    EXPECT_EQ(groups.GetGroupIds(), (std::vector<int>{b.groupid}));
    EXPECT_FALSE(groupWindow.tabs.count(a.groupid));
    EXPECT_TRUE(hub.FindObjectList(a.groupid) == nullptr);
    // The group's key is already gone from the hub, so removing it again fails.
    EXPECT_EQ(hub.RemoveDevice(a.groupid), -1);
    EXPECT_EQ(groupWindow.designerRemoved, (std::vector<int>{a.groupid}));
    EXPECT_EQ(steps.size(), 4u);
}

TEST_F(GroupSystemTest, GroupCommandsAnswerInTheRequest)
{
    device::GroupInfo info = Group("G", device::DUID(4, 4, 4, 4));
    ASSERT_EQ(groups.GUI_AddGroup(info), 0);
    const int devid = AddDevice(110);
    ASSERT_NE(devid, -1);

    struct Case {
        int command;
        int id;
        // Value placed in the result before the call. Where the expected result equals it, the
        // command left no visible answer: command 9 goes in with -5 and comes out with -5, while
        // an unknown id in command 3 turns -2 into -1.
        int preset;
        int result;
    };
    for (const Case& c : {Case{3, 4242, -2, -1}, Case{3, info.groupid, -2, -2}, Case{7, 4242, -2, -1},
                          Case{7, info.groupid, -2, -2}, Case{6, devid, -2, 0}, Case{6, 4242, -2, -1},
                          Case{4, 4242, -2, -1}, Case{5, 4242, -2, -1}, Case{5, devid, -2, 0}, Case{2, -1, -2, -2},
                          Case{9, devid, -5, -5}}) {
        shell::GroupRequest request;
        request.id = c.id;
        request.result = c.preset;
        groups.GroupCommand(c.command, request);
        EXPECT_EQ(request.result, c.result) << c.command << " " << c.id;
    }
    // Command 3 renames the group with its payload.
    shell::GroupRequest rename;
    rename.id = info.groupid;
    const std::string name = "Front fill";
    // The copy neither grows the payload nor adds a terminator, so the payload must already have
    // room for the ten characters and the rest of the fresh request ends the name.
    std::copy(name.begin(), name.end(), rename.payload.begin());
    groups.GroupCommand(3, rename);
    EXPECT_EQ(groups.FindGroupHandler(info.groupid)->GetInfo().UserName, name);

    shell::GroupRequest states;
    states.id = devid;
    // Command 2 needs both a device id and a member that names the group; the table row with id -1
    // came back with its preset.
    states.info = Member(info);
    groups.GroupCommand(2, states);
    EXPECT_EQ(states.result, 0);
    EXPECT_FALSE(states.list.empty());

    // Cleared so that the next check sees this call alone: -1 is passed over silently, while
    // another unknown id such as 4242 is logged as an error.
    log.clear();
    groups.UpdateGroupValuesFromTable(-1);
    EXPECT_TRUE(log.empty());
    groups.UpdateGroupValuesFromTable(4242);
    EXPECT_TRUE(Logged("Sonvard3::UpdateGroupValuesFromTable: ERROR unkown device=4242"));
    EXPECT_EQ(groups.Group_SetValue(4242, info.duid, 1, 0, 5), -1);
    EXPECT_TRUE(Logged("Sonvard3::Group_SetValue: ERROR unkown device=4242"));
    device::GroupInfo copy;
    EXPECT_EQ(groups.GetGroupInfo(info.groupid, copy), 0);
    EXPECT_EQ(copy.UserName, name);
    EXPECT_EQ(groups.GetGroupInfo(4242, copy), -1);
}

TEST_F(GroupSystemTest, MembersFollowMergesAndLeaveWithTheirDevice)
{
    device::GroupInfo info = Group("G", device::DUID(6, 6, 6, 6));
    ASSERT_EQ(groups.GUI_AddGroup(info), 0);
    const int planned = AddDevice(110);
    const int real = AddDevice(110);
    ASSERT_EQ(groups.Group_AddDevice(planned, Member(info), 0), 0);
    std::vector<int> members;
    groups.FindGroupHandler(info.groupid)->GetDevices(members);
    ASSERT_EQ(members, (std::vector<int>{planned}));

    // Hands the membership of the planned device to the real one; the group must then hold the new
    // id once and the old one no more.
    groups.ChangeDevIdInGroups(planned, real);
    // Emptied before each query, so the comparison does not depend on whether GetDevices appends
    // or replaces.
    members.clear();
    groups.FindGroupHandler(info.groupid)->GetDevices(members);
    EXPECT_EQ(members, (std::vector<int>{real}));

    // The group system is not called here. The device leaves its group through the LeaveAllGroups
    // hook set in the fixture.
    devices.GUI_RemoveDevice(real, 1);
    members.clear();
    groups.FindGroupHandler(info.groupid)->GetDevices(members);
    EXPECT_TRUE(members.empty());
}

} // namespace
