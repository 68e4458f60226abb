/*
 * Tests the handler of a single group: its identity, its member devices, the passing on of values
 * and names, and its XML element. The group's own objects sit in a list in the hub; publishing to
 * them triggers the handler, which calls the fake services, and these pass the change to a real
 * engine per member device. Results are therefore read at the far end, from the fake devices'
 * objects. Joining comes first in such tests, since values go only to devices that are members.
 */
#include "GroupFakes.h"

#include "device/CDefaultGroupHandler2.h"
#include "device/DGroupRegistry.h"
#include "device/GroupEngine.h"
#include "device/GroupServices.h"
#include "model/CDispatchBase.h"
#include "model/ObjectListXml.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <memory>

namespace device {
namespace {

using model::Obj;
using model::ObjectT;

constexpr int kJoinable = GroupFeature::FromDevice;

// Keeps the displayed bands as a set. It starts with bands 3 and 4, so a change of the band count
// can show bands being removed as well as added.
class FakeDiagram : public GroupBandDiagram {
public:
    int GetBoundObjectId() const override { return 62010; }
    bool HasBand(int band) const override { return shown.count(band) != 0; }
    void AddBand(int band) override { shown.insert(band); }
    void RemoveBand(int band) override { shown.erase(band); }
    std::set<int> shown{3, 4};
};

// The engine is built from the two members above it, so their order matters.
struct Member {
    test::FakeGroupDevice device;
    DGroupRegistry registry;
    GroupEngine engine{device, registry};
};

// Finds the engine for a device id and forwards calls to it, answering -1 for an unknown device as
// a missing handler would. The GUI calls are only counted or collected, so tests can check them
// without a window.
class FakeGroupServices : public GroupHandlerServices {
public:
    GroupEngine* FindDeviceGroups(int devid) override
    {
        auto found = members.find(devid);
        return found == members.end() ? nullptr : &found->second->engine;
    }
    int Group_SetValue(int devid, const DUID& duid, int kind, int band, int value) override
    {
        // Recorded before the lookup, so attempts on unknown devices show up too.
        forwarded.push_back({devid, kind, band, value});
        GroupEngine* groups = FindDeviceGroups(devid);
        return groups ? groups->GSetValue(duid, kind, band, value) : -1;
    }
    int Group_SetValue(int devid, const DUID& duid, const std::vector<int>& words) override
    {
        GroupEngine* groups = FindDeviceGroups(devid);
        return groups ? groups->GSetTableEntry(duid, words) : -1;
    }
    void SetGroupTabText(int, const std::string& text) override { tabText = text; }
    void RemoveGroupTab(int) override { ++tabsRemoved; }
    void RemoveGroupPage(int) override { ++pagesRemoved; }
    bool FindGroupPage(int, std::vector<GroupBandDiagram*>& diagrams) override
    {
        diagrams = {&diagram};
        return true;
    }
    void CheckMainThread(const std::string&) const override {}
    void ShowGroupMessage(const std::string& text) override { messages.push_back(text); }
    // An identity counts as valid if the upper half of its first word is 1. Generated ones start
    // at 0x10001 and so pass this check.
    bool IsDUID(const DUID& duid) const override { return (duid.w[0] >> 16) == 1; }
    void GenerateDUID(DUID& duid, const std::string&) override { duid = DUID(0x10000 + ++generated, 1, 2, 3); }
    std::string FindGroupCtrl(const DUID&) const override { return "<GroupCtrl x=\"1\"/>"; }
    void AddGroupCtrl(const NewBar_Group& group, pugi::xml_node) override { tiles.push_back(group); }

    // Adding an id a second time replaces the earlier member and destroys it, so references to it
    // must not be used any longer.
    Member& AddMember(int devid, int channels)
    {
        auto& member = members[devid];
        member = std::make_unique<Member>();
        member->device.devid = devid;
        member->engine.InitGroupSlots(channels, 5, 10, 10);
        return *member;
    }

    struct Forward {
        int devid, kind, band, value;
    };
    std::map<int, std::unique_ptr<Member>> members;
    std::vector<Forward> forwarded;
    std::vector<std::string> messages;
    std::vector<NewBar_Group> tiles;
    std::string tabText;
    int tabsRemoved = 0;
    int pagesRemoved = 0;
    int generated = 0;
    FakeDiagram diagram;
};

// Builds the objects a group needs: the identity (4 ints), the group values, the table entry (30
// words), the band values, and the name with its four copies, 16 characters each. The int range is
// wide so that it does not cut test values.
std::unique_ptr<model::ObjectList> GroupList()
{
    auto list = std::make_unique<model::ObjectList>();
    auto add = [&](int id, int sid, int value, uint32_t flags, int count = 1) {
        auto object = std::make_unique<ObjectT<int>>(id, sid);
        object->flags = model::ObjectFlag::readable | model::ObjectFlag::writeable | flags;
        object->min = -100000;
        object->max = 100000;
        object->data.assign(count, value);
        list->Add(std::move(object));
    };
    add(62003, 1, 0, 0, 4);
    for (int sid : {6, 10, 11, 12})
        add(62003, sid, 0, model::ObjectFlag::GROUPING);
    add(62003, 14, 0, 0, 30);
    // Sids 10 to 37 are 28 values, four for each of seven bands; band 1 starts at 14.
    for (int sid = 10; sid < 38; ++sid)
        add(62010, sid, 0, model::ObjectFlag::GROUPING);
    auto name = std::make_unique<ObjectT<char>>(62003, 2);
    name->flags = model::ObjectFlag::readable | model::ObjectFlag::writeable;
    name->data.assign(16, 0);
    list->Add(std::move(name));
    for (int sid = 10; sid <= 13; ++sid) {
        auto copy = std::make_unique<ObjectT<char>>(61032, sid);
        copy->flags = model::ObjectFlag::readable | model::ObjectFlag::writeable;
        copy->data.assign(16, 0);
        list->Add(std::move(copy));
    }
    // No group value is a float; this one is there to see how the handler treats a type it does
    // not pass on.
    auto fl = std::make_unique<ObjectT<float>>(62003, 40);
    fl->flags = model::ObjectFlag::readable | model::ObjectFlag::writeable;
    fl->data.assign(1, 0);
    list->Add(std::move(fl));
    return list;
}

class GroupHandlerTest : public ::testing::Test {
protected:
    GroupHandlerTest()
    {
        info.Type = kGroupType1Ch;
        info.TypeName = "Group1CH";
        info.UserName = "front";
        // The list has to be in the hub before the handler is made, because the handler is given
        // the key the hub returns. The record then takes over the identity the handler ended up
        // with.
        info.groupid = hub.AddObjectList(GroupList());
        group = std::make_unique<CDefaultGroupHandler2>(info, &hub, &services);
        record.id = group->GetInfo().duid;
        record.name = "front";
        record.features = GroupFeature::WithBands(kJoinable, 2);
    }

    void SetGroupValue(int id, int sid, int value)
    {
        // Goes through the hub so that the handler is notified; writing into the list directly
        // would not reach the members.
        hub.PublishValue(info.groupid, Obj(id, sid), std::vector<int>{value}, 0, nullptr);
    }

    // Members are destroyed in reverse order, so the group goes before the hub and the services
    // whose addresses it was given.
    model::CDispatchBase hub;
    FakeGroupServices services;
    GroupInfo info;
    std::unique_ptr<CDefaultGroupHandler2> group;
    _GroupInfoGui record;
};

TEST_F(GroupHandlerTest, NewGroupGetsAGeneratedIdentity)
{
    // The fixture sets no identity, so the handler asks for one, and the first generated is
    // 0x10000 + 1.
    EXPECT_EQ(group->GetInfo().duid, DUID(0x10001, 1, 2, 3));
    EXPECT_NE(group->Dump().find("UserName: front\n"), std::string::npos);
}

TEST_F(GroupHandlerTest, JoiningPushesTheGroupValues)
{
    SetGroupValue(62003, 10, -40);
    SetGroupValue(62003, 11, 1);
    SetGroupValue(62003, 6, 2);
    SetGroupValue(62010, 14, 0);   // band 1 type
    SetGroupValue(62010, 15, 0);   // band 1 frequency 0 arrives as 1000
    SetGroupValue(62010, 17, 700); // band 1 Q
    Member& member = services.AddMember(5, 4);
    // Values set before the device became a member arrive with the join itself: channel 2 means
    // ids 102 and 52.
    EXPECT_EQ(group->Group_AddDevice(5, record, 2), 0);
    EXPECT_EQ(member.device.Get(Obj(102, 11)), std::vector<int>{-40});
    EXPECT_EQ(member.device.Get(Obj(102, 21)), std::vector<int>{1});
    EXPECT_EQ(member.device.Get(Obj(52, 4 * 1 + 31)), std::vector<int>{1000});
    EXPECT_EQ(member.device.Get(Obj(52, 4 * 1 + 33)), std::vector<int>{700});
    std::vector<int> devices;
    EXPECT_EQ(group->GetDevices(devices), 1);

    struct Row {
        int devid;
        int channel;
        int features;
        int result;
    };
    // Device 6 has a single channel whose five slots are filled by other groups, which gives the
    // -4 row below.
    services.AddMember(6, 1);
    for (uint32_t g = 1; g <= 5; ++g)
        services.members[6]->engine.GAddAndSubscribe(DUID(g, 0, 0, 0), "x", 1, kJoinable);
    // Each reason for not joining has its own result. Joining a channel twice is no failure and
    // returns 1.
    const Row rows[] = {
        {5, 2, record.features, 1},     // already there
        {5, 4, record.features, -10},   // no such channel
        {5, -1, record.features, -10},
        {9, 0, record.features, -1},    // no handler
        {5, 0, 0x31, -2},               // record refused
        {6, 0, record.features, -4},    // every slot taken
    };
    for (const Row& row : rows) {
        _GroupInfoGui r = record;
        r.features = row.features;
        EXPECT_EQ(group->Group_AddDevice(row.devid, r, row.channel), row.result) << row.devid << "/" << row.channel;
    }
}

TEST_F(GroupHandlerTest, RefusedJoinLeavesTheDeviceOut)
{
    Member& member = services.AddMember(5, 2);
    // Room for one table entry only, and another group takes it. Channel 1 has free slots, so the
    // refusal comes from the table and gives -5, not the -4 of a full channel. The device must not
    // remain in the member list, and no gain may have been sent.
    member.engine.InitGroupSlots(2, 5, 1, 10);
    member.engine.GAddAndSubscribe(DUID(0x10000, 7, 7, 7), "other", 1, kJoinable);
    EXPECT_EQ(group->Group_AddDevice(5, record, 1), -5);
    std::vector<int> devices;
    EXPECT_EQ(group->GetDevices(devices), 0);
    EXPECT_TRUE(member.device.Get(Obj(101, 11)).empty());
}

TEST_F(GroupHandlerTest, LeavingAndMemberKeys)
{
    services.AddMember(5, 4);
    ASSERT_EQ(group->Group_AddDevice(5, record, 0), 0);
    ASSERT_EQ(group->Group_AddDevice(5, record, 1), 0);
    // Channel 3 was never joined, which gives -3; an unknown device gives -1.
    EXPECT_EQ(group->Group_RemoveDevice(5, record, 3), -3);
    EXPECT_EQ(group->Group_RemoveDevice(9, record, 0), -1);
    EXPECT_EQ(group->Group_RemoveDevice(5, record, 0), 0);
    std::vector<int> devices;
    EXPECT_EQ(group->GetDevices(devices), 1) << "channel 1 still in";
    // Device 8 is no member, so nothing changes. GetDevices replaces the content of the vector,
    // which is why it can be reused here.
    group->ChangeDevId(8, 12);
    group->GetDevices(devices);
    EXPECT_EQ(devices, std::vector<int>{5});
    group->ChangeDevId(5, 12);
    group->GetDevices(devices);
    EXPECT_EQ(devices, std::vector<int>{12});
    group->ClearDevices({12});
    EXPECT_EQ(group->GetDevices(devices), 0);
}

TEST_F(GroupHandlerTest, GroupValueChangesReachTheMembers)
{
    Member& member = services.AddMember(5, 4);
    ASSERT_EQ(group->Group_AddDevice(5, record, 3), 0);
    SetGroupValue(62003, 12, 480);
    EXPECT_EQ(member.device.Get(Obj(103, 31)), std::vector<int>{480});
    SetGroupValue(62010, 12, -60);   // band 0 gain
    EXPECT_EQ(member.device.Get(Obj(53, 32)), std::vector<int>{-60});
    // The identity object is given new words first; the table entry published after it must still
    // find the group in the member and arrive there word for word.
    hub.PublishValue(info.groupid, Obj(62003, 1), std::vector<int>{1, 2, 3, 4}, 0, nullptr);
    hub.PublishValue(info.groupid, Obj(62003, 14), std::vector<int>(30, 9), 0, nullptr);
    EXPECT_EQ(member.device.Get(Obj(16, 10)), std::vector<int>(30, 9));
}

TEST_F(GroupHandlerTest, BandCountShowsBandsOnlyWithoutMembers)
{
    // A count of 3 shows bands 0 to 2 and takes away the initial 3 and 4. Once a device has
    // joined, a count of 6 leaves the diagram as it is.
    SetGroupValue(62003, 6, 3);
    EXPECT_EQ(services.diagram.shown, (std::set<int>{0, 1, 2}));
    services.AddMember(5, 1);
    ASSERT_EQ(group->Group_AddDevice(5, record, 0), 0);
    SetGroupValue(62003, 6, 6);
    EXPECT_EQ(services.diagram.shown, (std::set<int>{0, 1, 2}));
}

TEST_F(GroupHandlerTest, FloatValueIsReportedWithoutWaiting)
{
    hub.PublishValue(info.groupid, Obj(62003, 40), std::vector<float>{1.5f}, 0, nullptr);
    EXPECT_EQ(services.messages, std::vector<std::string>{"float:OBJ(62003,40)\n"});
}

TEST_F(GroupHandlerTest, RenamingReachesTabObjectsAndMembers)
{
    Member& member = services.AddMember(5, 1);
    ASSERT_EQ(group->Group_AddDevice(5, record, 0), 0);
    // Twenty characters, four more than the name objects hold. The objects get the first 16 with
    // no closing NUL, so they are compared by range, while the tab and the member's entry keep the
    // full name.
    group->SetName("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(services.tabText, "ABCDEFGHIJKLMNOPQRST");
    auto list = hub.FindObjectList(info.groupid);
    for (Obj key : {Obj(62003, 2), Obj(61032, 10), Obj(61032, 13)}) {
        auto* name = list->FindObjectT<char>(key.Key());
        EXPECT_EQ(std::string(name->data.begin(), name->data.end()), "ABCDEFGHIJKLMNOP");
    }
    EXPECT_EQ(member.engine.GetEntries()[0].name, "ABCDEFGHIJKLMNOPQRST");
}

TEST_F(GroupHandlerTest, SystemElementRoundTrip)
{
    SetGroupValue(62003, 10, -75);
    SetGroupValue(62010, 13, 2200);
    const std::string text = group->SystemToXML();
    EXPECT_EQ(text.rfind("<group type=\"1102\" name=\"front\" GroupTypeName=\"Group1CH\">", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n\t<slots></slots>\r\n\t<gui>"), std::string::npos);
    EXPECT_NE(text.find("<GroupCtrl x=\"1\"/>"), std::string::npos);

    // The second group has its own list in the same hub, so the values found there can only come
    // from the text. The copied info has no identity yet, and this handler gets its own.
    GroupInfo otherInfo = info;
    otherInfo.groupid = hub.AddObjectList(GroupList());
    CDefaultGroupHandler2 other(otherInfo, &hub, &services);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(text.c_str()));
    EXPECT_EQ(other.ParseSystemXML(document.child("group")), 0);
    auto list = hub.FindObjectList(otherInfo.groupid);
    EXPECT_EQ(list->FindObjectT<int>(Obj(62003, 10).Key())->data, std::vector<int>{-75});
    EXPECT_EQ(list->FindObjectT<int>(Obj(62010, 13).Key())->data, std::vector<int>{2200});
    for (const auto& object : *list)
        EXPECT_FALSE(object.IsDirty());
    ASSERT_EQ(services.tiles.size(), 1u);
    EXPECT_EQ(services.tiles[0].UserName, "front");
    EXPECT_EQ(services.tiles[0].DevName, "Group1CH");
    EXPECT_EQ(services.tiles[0].Type, 1102);
    // The tile must point to the group that read the element, not to the one that wrote it.
    EXPECT_EQ(services.tiles[0].devid, otherInfo.groupid);
    EXPECT_EQ(services.tiles[0].Duid[0], other.GetInfo().duid.w[0]);

    // An unknown data type makes the object list fail. The element also holds a GroupCtrl, but no
    // tile may be added for a group whose objects could not be read.
    pugi::xml_document broken;
    ASSERT_TRUE(broken.load_string("<group type=\"1102\"><head><objectlist><body><object id=\"62003\" sid=\"10\" "
                                   "dtype=\"99\"/></body></objectlist></head><gui><GroupCtrl/></gui></group>"));
    EXPECT_EQ(other.ParseSystemXML(broken.child("group")), -1);
    EXPECT_EQ(services.tiles.size(), 1u);
}

TEST_F(GroupHandlerTest, RemovingTheGuiUnregistersTheGroup)
{
    group->GUI_RemoveGroup();
    EXPECT_EQ(services.tabsRemoved, 1);
    EXPECT_EQ(services.pagesRemoved, 1);
    EXPECT_EQ(hub.FindObjectList(info.groupid), nullptr);
    // The group was already removed from the GUI, so its destruction must not remove the tab a
    // second time.
    group.reset();
    EXPECT_EQ(services.tabsRemoved, 1);
}

} // namespace
} // namespace device
