/*
 * These tests check how groups are rebuilt from the tables that devices hold. The first feeds
 * hand-made table entries to the vote that picks one definition per group. The second writes whole
 * group tables into the object lists of planned devices, runs the rebuild against the fixture and
 * reads what the fixture recorded: tiles placed, group tiles and memberships. The fixture appends
 * to those records, so a second rebuild needs the ones it checks cleared first.
 */
#include "SystemFixture.h"

#include "device/CDeviceHandler.h"
#include "device/DUID.h"
#include "device/GroupTableEntry.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"
#include "sysfile/GroupRebuild.h"

#include <gtest/gtest.h>

#include <tuple>

namespace systests {
namespace {

using device::DUID;
using device::GroupTableEntry;
using model::Obj;

// The three ids differ in their first word alone, so a comparison that skipped it would merge the
// groups.
const DUID kFront(0x5101, 1, 2, 3);
const DUID kRear(0x5102, 1, 2, 3);
const DUID kFill(0x5103, 1, 2, 3);

// The check word is set by hand and the rest stays at its defaults, so a vote here depends on the
// id and the check word alone.
GroupTableEntry Entry(const DUID& duid, uint32_t check)
{
    GroupTableEntry entry;
    entry.duid = duid;
    entry.check = check;
    return entry;
}

TEST(ChooseGroupDefinitions, MajorityPerGroupFirstMetOnATie)
{
    struct Case {
        const char* what;
        std::vector<GroupTableEntry> entries;
        // Holds indexes into entries, one per group. The index is that of the first entry with the
        // winning check word: for checks 1, 2, 2 it is 1, not 2.
        std::vector<size_t> chosen;
    };
    // In the last case the votes must be kept per group. Rear has check 4 once and 6 twice, so
    // index 2 wins; if front's 4 counted for rear too, the two would tie and the earlier entry,
    // index 1, would be chosen.
    const std::vector<Case> cases = {
        {"nothing collected", {}, {}},
        {"two of three, the odd one first", {Entry(kFront, 1), Entry(kFront, 2), Entry(kFront, 2)}, {1}},
        {"two of three, the odd one between", {Entry(kFront, 2), Entry(kFront, 1), Entry(kFront, 2)}, {0}},
        {"a tie goes to the first met", {Entry(kFront, 7), Entry(kFront, 3)}, {0}},
        {"a later majority beats an early lead",
         {Entry(kFront, 1), Entry(kFront, 2), Entry(kFront, 3), Entry(kFront, 3)}, {2}},
        {"groups in order of first occurrence, voted apart",
         {Entry(kRear, 5), Entry(kFront, 1), Entry(kRear, 5), Entry(kFront, 2), Entry(kFront, 2), Entry(kFill, 9)},
         {0, 3, 5}},
        {"the same check word in two groups counts apart",
         {Entry(kFront, 4), Entry(kRear, 4), Entry(kRear, 6), Entry(kRear, 6)}, {0, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sysfile::ChooseGroupDefinitions(c.entries), c.chosen) << c.what;
}

// Sets an int object of a device's list, adding it when the type has none.
void SetInts(FakeSystem& system, int devid, Obj key, const std::vector<int>& values)
{
    auto list = system.hub.FindObjectList(devid);
    // The lock spans both the search and the write, since the pointer found refers into the shared
    // list.
    const auto lock = list->LockValues();
    if (auto* object = list->FindObjectT<int>(key.Key())) {
        object->data = values;
        return;
    }
    auto object = std::make_unique<model::ObjectT<int>>(key.id, key.sid);
    object->flags = model::ObjectFlag::readable | model::ObjectFlag::writeable;
    // The range is the whole of int, so that id words and packed table words fit as well as small
    // counts.
    object->min = INT32_MIN;
    object->max = INT32_MAX;
    object->data = values;
    list->Add(std::move(object));
}

// A group table on a device: one entry per group (named, with its gain as the definition), and
// the channels of each group in slot 1.
struct TableGroup {
    DUID duid;
    std::string name;
    int gain;
    std::vector<int> channels;
};

void GiveGroupTable(FakeSystem& system, int devid, const std::vector<TableGroup>& groups)
{
    SetInts(system, devid, Obj(16, 2), {int(groups.size())});
    SetInts(system, devid, Obj(100, 0), {5});
    for (size_t i = 0; i < groups.size(); ++i) {
        GroupTableEntry entry;
        entry.duid = groups[i].duid;
        entry.name = groups[i].name;
        // One bit per channel: channels 0 and 2 give 1 + 4 = 5, channel 3 gives 8.
        int mask = 0;
        for (int c : groups[i].channels)
            mask |= 1 << c;
        entry.SetWord(GroupTableEntry::kMaskWord, mask);
        entry.SetWord(GroupTableEntry::kValueWord1, GroupTableEntry::MakeValueWord1(groups[i].gain));
        // The position i in the table sets both sub ids, 10 + i for the entry and 1 + i for its
        // channels. On device b, rear (i = 0) has its channel 1 in object 101, sub id 1, and front
        // (i = 1) has its channel 3 in object 103, sub id 2.
        SetInts(system, devid, Obj(16, uint16_t(10 + i)), entry.Encode());
        for (int c : groups[i].channels)
            SetInts(system, devid, Obj(uint16_t(100 + c), uint16_t(1 + i)), groups[i].duid.ToInts());
    }
}

TEST(RebuildGroupsFromDevices, TilesForTheMajorityAndMembershipsForEveryChannel)
{
    FakeSystem system;
    const int a = system.AddPlanned(120, "a");
    const int b = system.AddPlanned(120, "b");
    const int c = system.AddPlanned(120, "c");
    const int real = system.AddPlanned(120, "real");
    // Nothing is connected here; the device is planned like the others and then marked physical,
    // which is what the last argument of the rebuild tells apart.
    system.FindDeviceHandler(real)->SetPhysical();
    GiveGroupTable(system, a, {{kFront, "front", -20, {0, 2}}});
    GiveGroupTable(system, b, {{kRear, "rear", 0, {1}}, {kFront, "front", -10, {3}}});
    // The check word covers the channel mask too: b and c hold the same definition.
    GiveGroupTable(system, c, {{kFront, "front", -10, {3}}});
    GiveGroupTable(system, real, {{kFill, "fill", 0, {0}}});

    EXPECT_EQ(sysfile::RebuildGroupsFromDevices(system, system, true), 0);
    EXPECT_EQ(system.placedTiles, (std::vector<int>{a, b, c}));
    ASSERT_EQ(system.groupTiles.size(), 2u);
    EXPECT_EQ(system.groupTiles[0].duid, kFront);
    EXPECT_EQ(GroupTableEntry::GainOf(system.groupTiles[0].GetWord(GroupTableEntry::kValueWord1)), -10)
        << "two devices hold gain -10, one -20";
    // The tile comes from b, the first device that holds the winning definition, and not from a,
    // the first device that holds the group.
    EXPECT_EQ(system.groupTiles[0].devid, b);
    EXPECT_EQ(system.groupTiles[1].duid, kRear);
    using M = std::tuple<int, std::string, int>;
    // The order is that of the devices, then of the table entries, then of the channels, which is
    // why b's rear comes before its front. Device a keeps its memberships although its definition
    // lost the vote.
    EXPECT_EQ(system.memberships, (std::vector<M>{{a, "front", 0}, {a, "front", 2}, {b, "rear", 1}, {b, "front", 3},
                                                   {c, "front", 3}}));

    system.memberships.clear();
    system.groupTiles.clear();
    EXPECT_EQ(sysfile::RebuildGroupsFromDevices(system, system, false), 0);
    EXPECT_EQ(system.groupTiles.size(), 3u) << "the physical device's group too";
    EXPECT_EQ(std::get<0>(system.memberships.back()), real);
}

} // namespace
} // namespace systests
