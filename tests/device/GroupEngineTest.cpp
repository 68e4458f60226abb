/*
 * Tests the group engine against an in-memory device: joining and leaving, value distribution,
 * combining slot terms, and storing or importing the group table. What the engine writes goes
 * through the fake device, which keeps the values and records the publications, so a test can
 * check both the result and that a refused call wrote nothing. On channel c, slot s has its
 * identity at object 100+c, sid 1+s, and its band values under id 50+c; table entry i is at 16,
 * sid 10+i. Tiles put into the registry supply the values for storing and updating.
 */
#include "GroupFakes.h"

#include "device/DGroupRegistry.h"
#include "device/GroupEngine.h"

#include <gtest/gtest.h>

#include <thread>

namespace device {
namespace {

using model::Obj;
using test::FakeGroupDevice;
using test::LogCapture;

constexpr int kJoinableGroup = GroupFeature::FromDevice;

class GroupEngineTest : public ::testing::Test {
protected:
    // The arguments give 4 channels, 5 slots per channel, 10 table entries and 10 band slots;
    // several expectations below follow from these limits.
    GroupEngineTest() : engine(dev, registry) { engine.InitGroupSlots(4, 5, 10, 10); }

    _GroupInfoGui Group(const DUID& id, int features = kJoinableGroup)
    {
        _GroupInfoGui g;
        g.id = id;
        g.features = features;
        return g;
    }

    // The engine is constructed from the device and the registry, and members are built in
    // declaration order, so both must stay above it.
    FakeGroupDevice dev;
    DGroupRegistry registry;
    GroupEngine engine;
    const DUID a{0x10000, 1, 2, 3};
};

TEST_F(GroupEngineTest, JoinPublishesSlotAndFullChannelIsRefused)
{
    // Five groups on channel 0 use up its five slots. The fifth lands in slot 4, which is sid 1 +
    // 4 = 5, and the slot holds the four identity words.
    for (uint32_t g = 1; g <= 5; ++g)
        ASSERT_EQ(engine.GAddAndSubscribe(DUID(g, 0, 0, 0), "g", 0x1, kJoinableGroup), 0);
    EXPECT_EQ(dev.Get(Obj(100, 5)), (std::vector<int>{5, 0, 0, 0}));
    EXPECT_EQ(dev.PublishedTo(Obj(100, 5)).back().flags, GroupEngine::kForce);

    std::vector<_GROUPSTATE> states;
    ASSERT_EQ(engine.GetGroupStates(Group(a), states), 0);
    // One state per channel: channel 0 is full, channels 1 to 3 still have room.
    EXPECT_EQ(states, (std::vector<_GROUPSTATE>{GroupSlotsFull, GroupSlotFree, GroupSlotFree, GroupSlotFree}));
    const auto before = dev.published.size();
    // Mask 0x3 asks for channel 0, which is full, and channel 1, which is free. The join is all or
    // nothing: no entry is made and not a single publication goes out.
    EXPECT_EQ(engine.GAddAndSubscribe(a, "a", 0x3, kJoinableGroup), -2);
    EXPECT_EQ(engine.FindGroupEntry(a), -2);
    EXPECT_EQ(dev.published.size(), before);

    EXPECT_EQ(engine.GetGroupStates(Group(a, 0x31), states), -10);
    EXPECT_EQ(engine.GetGroupStates(Group(a, 0x72), states), -11);
    EXPECT_EQ(engine.GAddAndSubscribe(DUID(1, 0, 0, 0), "again", 0x2, kJoinableGroup), 0) << "existing entry index";
}

TEST_F(GroupEngineTest, BandsAreGivenAsFarAsFreeSlotsGo)
{
    // Only four band slots exist here, so a request for six bands succeeds with four instead of
    // being refused.
    engine.InitGroupSlots(1, 5, 5, 4);
    ASSERT_EQ(engine.GAddAndSubscribe(a, "a", 0x1, GroupFeature::WithBands(kJoinableGroup, 6)), 0);
    EXPECT_EQ(engine.GetEntries()[0].bandMap.size(), 4u);

    // A band takes four consecutive sids, so the Q of band 3 is at 4 * 3 + 33 = 45.
    engine.GSetValue(a, GroupBandQ, 3, 2500);
    EXPECT_EQ(dev.Get(Obj(50, 4 * 3 + 33)), (std::vector<int>{2500}));
    const auto before = dev.published.size();
    EXPECT_EQ(engine.GSetValue(a, 4, 0, 9), 0) << "unknown kind: index, nothing published";
    EXPECT_EQ(dev.published.size(), before);
    EXPECT_EQ(engine.GSetValue(DUID(9, 9, 9, 9), GroupGain, 0, 1), -1);

    // The reset writes neutral values, such as frequency 1000 for band 0, and gives the band slots
    // back; otherwise the next join could not get all four again.
    engine.GResetGroupSlots();
    EXPECT_EQ(dev.Get(Obj(50, 31)), (std::vector<int>{1000}));
    ASSERT_EQ(engine.GAddAndSubscribe(a, "a", 0x1, GroupFeature::WithBands(kJoinableGroup, 4)), 0);
    EXPECT_EQ(engine.GetEntries()[0].bandMap.size(), 4u);
}

TEST_F(GroupEngineTest, ValuesReachEveryChannelAndLeavingFreesTheEntry)
{
    // Mask 0x5 has bits 0 and 2 set, so objects 100 and 102 receive the gain and 101 is never
    // written.
    ASSERT_EQ(engine.GAddAndSubscribe(a, "a", 0x5, kJoinableGroup), 0);
    engine.GSetValue(a, GroupGain, 0, -30);
    EXPECT_EQ(dev.Get(Obj(100, 11)), (std::vector<int>{-30}));
    EXPECT_EQ(dev.Get(Obj(102, 11)), (std::vector<int>{-30}));
    EXPECT_TRUE(dev.Get(Obj(101, 11)).empty());

    // Leaving writes -1 into the first word of the slot. The entry lives on while channel 2 is
    // still joined and goes with that last channel; from then on a leave reports -2, the group
    // being unknown.
    EXPECT_EQ(engine.GSubscribe(a, 0, false, -1), 0);
    EXPECT_EQ(dev.Get(Obj(100, 1)), (std::vector<int>{-1, 0, 0, 0}));
    EXPECT_EQ(engine.FindGroupEntry(a), 0);
    EXPECT_EQ(engine.GSubscribe(a, 2, false, -1), 0);
    EXPECT_EQ(engine.FindGroupEntry(a), -2);
    EXPECT_EQ(engine.GSubscribe(a, 2, false, -1), -2);
    EXPECT_EQ(engine.GetAllocation().CheckSlot(2, a), CGroupAllocation::kFreeSlot);
}

TEST_F(GroupEngineTest, DoGroupCombinesTheSlotTerms)
{
    // The limit for mode 3 is read from the target object: 4000 + 2000 = 6000 is cut to 5000. The
    // fake has no maximum for the gain target, so the gain limits do not come from the device.
    dev.maxima[Obj(24, 11).Key()] = 5000;
    struct Row {
        int mode;
        std::vector<int> terms;
        Obj target;
        int expected;
    };
    // Mode 1 adds the terms and keeps the sum within -1200 and 150: 100 + 100 gives 150, -1000 -
    // 500 gives -1200, and -30 + 10 + 5 gives -15. Mode 2 yields 1 once a term is set. Mode 3 adds
    // up to the target's maximum.
    const Row rows[] = {
        {1, {100, 100, 0, 0, 0, 0}, Obj(20, 14), 150},
        {1, {-1000, -500, 0, 0, 0, 0}, Obj(20, 14), -1200},
        {1, {-30, 10, 0, 0, 0, 5}, Obj(20, 14), -15},
        {2, {0, 0, 1, 0, 0, 0}, Obj(22, 11), 1},
        {2, {0, 0, 0, 0, 0, 0}, Obj(22, 11), 0},
        {3, {4000, 2000, 0, 0, 0, 0}, Obj(24, 11), 5000},
        {3, {100, 0, 0, 0, 0, 20}, Obj(24, 11), 120},
    };
    for (const Row& row : rows) {
        // Six terms are read per mode, from sid 10 * mode on. The first lies one below the slot
        // values, which start at 11, 21 and 31.
        for (int t = 0; t < 6; ++t)
            dev.Set(Obj(101, 10 * row.mode + t), {row.terms[t]});
        EXPECT_EQ(engine.DoGroup(dev.devid, row.mode, 1, 0x8), 0);
        const auto last = dev.published.back();
        EXPECT_EQ(last.key, row.target.Key());
        EXPECT_EQ(last.values, std::vector<int>{row.expected}) << row.mode;
        // The caller's flags are passed on with 0x100 added: 0x8 becomes 0x108.
        EXPECT_EQ(last.flags, 0x108);
    }
}

TEST_F(GroupEngineTest, DoGroupRefusesChannelsOutsideTheTable)
{
    LogCapture log;
    // Four channels exist, 0 to 3, so 4 is the first one past the end.
    for (int channel : {-1, 4, 99})
        EXPECT_EQ(engine.DoGroup(dev.devid, 1, channel, 0), -1) << channel;
    EXPECT_TRUE(log.Contains("CDeviceHandler::DoGroup: ERROR channel 4"));
    EXPECT_EQ(engine.DoGroup(dev.devid, 4, 0, 0), -1);
    EXPECT_TRUE(log.Contains("CDeviceHandler::DoGroup: ERROR mode 4"));
    EXPECT_TRUE(dev.published.empty());
}

TEST_F(GroupEngineTest, StoreWritesEveryEntry)
{
    ASSERT_EQ(engine.GAddAndSubscribe(a, "front", 0x3, GroupFeature::WithBands(kJoinableGroup, 2)), 0);
    ASSERT_EQ(engine.GAddAndSubscribe(DUID(0x10000, 9, 9, 9), "rear", 0x4, kJoinableGroup), 0);
    DGroupRegistry::Tile tile;
    tile.layout = {1, 2, 3, 4};
    tile.values = {GroupTableEntry::MakeValueWord0(true, 400), GroupTableEntry::MakeValueWord1(-60)};
    // Two words per band, so these four cover two bands and indexes 2 and 3 are band 1.
    tile.bandWords = {0, 0, 0, 0};
    GroupTableEntry::PackBand(GroupBand{2, 250, -30, 700}, tile.bandWords[2], tile.bandWords[3]);
    registry.SetTile(a, tile);
    engine.GStoreGroupTable();

    // All ten table entries are written, not just the two in use. Unused ones carry an empty
    // identity but still have flag bit 0 set and decode without error.
    for (int i = 0; i < 10; ++i) {
        GroupTableEntry entry;
        ASSERT_EQ(entry.Decode(dev.Get(Obj(16, 10 + i))), 0) << i;
        EXPECT_EQ(entry.GetWord(GroupTableEntry::kFlagsWord) & 1, 1);
        if (i >= 2) {
            EXPECT_TRUE(entry.duid.IsEmpty());
        }
    }
    GroupTableEntry front;
    front.Decode(dev.Get(Obj(16, 10)));
    EXPECT_EQ(front.name, "front");
    EXPECT_EQ(front.GetChannelMask(), 3);
    EXPECT_EQ(front.GetBandCount(), 2);
    EXPECT_EQ(front.GetWord(GroupTableEntry::kLayoutWord + 3), 4);
    EXPECT_EQ(front.GetBand(1).frequency, 250);
    EXPECT_EQ(front.GetBand(1).gain, -30);
}

TEST_F(GroupEngineTest, ImportRebuildsEntriesFromTableAndSlots)
{
    LogCapture log;
    GroupTableEntry front;
    front.duid = a;
    front.name = "front";
    front.SetWord(GroupTableEntry::kMaskWord, 3);
    // Bit 0 is the flag that stored entries carry, and the band count sits from bit 8 up, so 2 <<
    // 8 means two bands.
    front.SetWord(GroupTableEntry::kFlagsWord, 1 | (2 << 8));
    // Same identity under another name: the first entry wins and the second is dropped, leaving
    // one entry called "front".
    GroupTableEntry duplicate = front;
    duplicate.name = "second";
    GroupTableEntry broken = front;
    auto brokenWords = broken.Encode();
    // Flipping one bit in the last of the 30 words is enough for the entry to be rejected.
    brokenWords[29] ^= 1;
    dev.Set(Obj(16, 2), {3});
    dev.Set(Obj(16, 10), front.Encode());
    dev.Set(Obj(16, 11), duplicate.Encode());
    dev.Set(Obj(16, 12), brokenWords);
    dev.Set(Obj(100, 0), {0x7FFFFFFF});        // more slots than any device has
    dev.Set(Obj(100, 1), a.ToInts());          // channel 0 slot 0
    dev.Set(Obj(101, 3), {0, 4, 5, 6});        // w0 = 0: free
    dev.Set(Obj(102, 2), {9, 9, 9, 9});        // not in the table

    GroupImportMap map;
    ASSERT_EQ(engine.ImportVerifyInfoTable(map), 0);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map[0].second.name, "front");
    const CGroupInfo& entry = engine.GetEntries()[0];
    EXPECT_EQ(entry.name, "front");
    EXPECT_EQ(entry.features, GroupFeature::WithBands(GroupFeature::FromDevice, 2));
    EXPECT_EQ(entry.channels, std::vector<int>{0});
    EXPECT_TRUE(log.Contains("Entry no=2"));
    // The log counts channels and slots from 1: object 102, sid 2 is channel index 2, slot index
    // 1. The table asked for channels 0 and 1 (mask 3), but only channel 0 has a slot, so the next
    // message names the missing channel as mask 2.
    EXPECT_TRUE(log.Contains("ERROR importing CH=3 slot=2 Error=-2"));
    EXPECT_TRUE(log.Contains("Not all Channels are subscribed mask=2 should=3 entry=0"));
    EXPECT_EQ(engine.HasGroupEntries(), 1);
}

TEST_F(GroupEngineTest, ImportLeavesGroupsAloneWithoutSupportOrWithTooManyEntries)
{
    ASSERT_EQ(engine.GAddAndSubscribe(a, "kept", 0x1, kJoinableGroup), 0);
    struct Row {
        std::vector<int> count;
        int result;
        const char* log;
    };
    // A count of 0 and a missing count object both mean no group support and return 0; 101 entries
    // are too many and return -1. In all three cases the group joined earlier can still be found
    // at index 0.
    for (const Row& row : {Row{{0}, 0, "has no group support"}, Row{{101}, -1, "requires to much slots"},
                           Row{{}, 0, "has no group support"}}) {
        LogCapture log;
        if (row.count.empty())
            dev.objects.erase(Obj(16, 2).Key());
        else
            dev.Set(Obj(16, 2), row.count);
        GroupImportMap map;
        EXPECT_EQ(engine.ImportVerifyInfoTable(map), row.result);
        EXPECT_TRUE(map.empty());
        EXPECT_TRUE(log.Contains(row.log)) << row.log;
        EXPECT_EQ(engine.FindGroupEntry(a), 0);
        EXPECT_EQ(engine.HasGroupEntries(), 0);
    }
}

// Records the rebuild requests and reports success without touching an engine, so a slot found
// occupied afterwards was filled by the engine itself.
class FakeRebuild : public GroupRebuildServices {
public:
    int Group_AddDevice(int devid, const _GroupInfoGui& group, int channel) override
    {
        joins.push_back({devid, channel});
        last = group;
        return 0;
    }
    void AddGroupCtrlFromDevice(const GroupTableEntry& entry) override { tiles.push_back(entry.name); }
    std::vector<std::pair<int, int>> joins;
    std::vector<std::string> tiles;
    _GroupInfoGui last;
};

TEST_F(GroupEngineTest, CheckGroupsRebuildsOrResets)
{
    GroupTableEntry front;
    front.duid = a;
    front.name = "front";
    // Mask 5 stands for channels 0 and 2. The device names slot 1 on channel 0 (sid 2) and slot 0
    // on channel 2 (sid 1), and the import must keep these places.
    front.SetWord(GroupTableEntry::kMaskWord, 5);
    front.SetWord(GroupTableEntry::kFlagsWord, 1);
    dev.Set(Obj(16, 2), {1});
    dev.Set(Obj(16, 10), front.Encode());
    dev.Set(Obj(100, 0), {5});
    dev.Set(Obj(100, 2), a.ToInts());
    dev.Set(Obj(102, 1), a.ToInts());
    FakeRebuild services;
    EXPECT_EQ(engine.GCheckGroups(true, &services), 0);
    EXPECT_EQ(services.tiles, std::vector<std::string>{"front"});
    EXPECT_EQ(services.joins, (std::vector<std::pair<int, int>>{{77, 0}, {77, 2}}));
    EXPECT_EQ(services.last.typeId, 1103);
    EXPECT_EQ(services.last.typeText, "Group1CH");
    EXPECT_EQ(services.last.features, 0x71);
    EXPECT_EQ(engine.GetAllocation().CheckSlot(0, a), 1) << "joined into the slot the device named";

    // With false the groups are dropped instead of rebuilt, and the device's slots are overwritten
    // as free.
    EXPECT_EQ(engine.GCheckGroups(false, &services), 0);
    EXPECT_EQ(engine.FindGroupEntry(a), -2);
    EXPECT_EQ(dev.Get(Obj(100, 2)), (std::vector<int>{-1, 0, 0, 0}));
}

TEST_F(GroupEngineTest, ValuesFromTheDesignerTile)
{
    // Mask 0x2 is channel 1, so values appear under ids 101 and 51. The tile holds two band words,
    // enough for band 0 only; band 1 starts at sid 4 + 31 = 35.
    ASSERT_EQ(engine.GAddAndSubscribe(a, "a", 0x2, GroupFeature::WithBands(kJoinableGroup, 2)), 0);
    DGroupRegistry::Tile tile;
    tile.values = {GroupTableEntry::MakeValueWord0(true, 1234), GroupTableEntry::MakeValueWord1(-55)};
    tile.bandWords = {0, 0};
    GroupTableEntry::PackBand(GroupBand{4, 800, -20, 1500}, tile.bandWords[0], tile.bandWords[1]);
    registry.SetTile(a, tile);
    engine.UpdateGroupValuesFromTable();
    EXPECT_EQ(dev.Get(Obj(101, 11)), std::vector<int>{-55});
    EXPECT_EQ(dev.Get(Obj(101, 21)), std::vector<int>{1});
    EXPECT_EQ(dev.Get(Obj(101, 31)), std::vector<int>{1234});
    EXPECT_EQ(dev.Get(Obj(51, 31)), std::vector<int>{800});
    EXPECT_EQ(dev.Get(Obj(51, 33)), std::vector<int>{1500});
    EXPECT_EQ(dev.Get(Obj(51, 35)), std::vector<int>{1000}) << "band the tile lacks: neutral";
    EXPECT_EQ(dev.Get(Obj(101, 1)), a.ToInts());
    EXPECT_EQ(dev.Get(Obj(100, 1)), (std::vector<int>{-1, 0, 0, 0}));

    // The words are written unchanged to the group's table object, here for entry 0; an unknown
    // group gives -1.
    EXPECT_EQ(engine.GSetTableEntry(a, {1, 2, 3}), 0);
    EXPECT_EQ(dev.Get(Obj(16, 10)), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(engine.GSetTableEntry(DUID(3, 3, 3, 3), {1}), -1);
}

} // namespace
// Group values arrive on whichever thread publishes them: joins, values and leaves of several
// threads are applied one at a time and leave a consistent table.
TEST_F(GroupEngineTest, OperationsFromSeveralThreadsTakeTurns)
{
    // Each thread has its own group and channel, so no join competes for a slot. The fake device's
    // map and record have no lock, which leaves it to the engine to let one call finish before the
    // next.
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            const DUID group(0x20000 + t, 0, 0, 0);
            for (int i = 0; i < 200; ++i) {
                engine.GAddAndSubscribe(group, "g", 1 << t, kJoinableGroup);
                engine.GSetValue(group, GroupGain, 0, -i);
                engine.GUnsubscribeAll(group);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(engine.HasGroupEntries(), 0);
    for (uint32_t t = 0; t < 4; ++t)
        EXPECT_EQ(engine.FindGroupEntry(DUID(0x20000 + t, 0, 0, 0)), -2);
}

} // namespace device
