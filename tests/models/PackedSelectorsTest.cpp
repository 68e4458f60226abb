/*
 * Checks how selector values packed into a few ints are split into display objects and packed
 * again, and how a snapshot of the packed ints carries settings from one device to another. The
 * pure functions are tested first. The fixture then puts two handlers on one hub, with a recorder
 * on both, and drives PackedSelectors through its two entry points: OnSelectorChange for a display
 * selector or a command, and OnPackedChange for a packed value. Selectors built on the same
 * PackedSnapshot share its contents.
 */
#include "ModelTestLists.h"
#include "device/DeviceFakes.h"
#include "device/SubscriberFakes.h"
#include "device/TestAmpHandler.h"
#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"
#include "model/ObjectT.h"
#include "models/PackedSelectors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace packed_selectors {

using namespace models;
using model::Obj;

TEST(PackedSelectorsTest, FieldsUnpackAndPack)
{
    // Keeps the sub-id and value of each field, in the order they are unpacked.
    auto unpacked = [](int sid, int value) {
        std::vector<std::pair<int, int>> out;
        for (const PackedValue& v : UnpackSelectors(sid, value))
            out.push_back({v.key.sid, v.value});
        return out;
    };
    using Fields = std::vector<std::pair<int, int>>;
    // Objects 70 and 71 hold four fields of 8 bits, lowest byte first: in 0x80402010 sub-id 14
    // gets 0x10 and sub-id 17 gets 0x80. The top field must come out as 128 and not as a negative
    // number.
    EXPECT_EQ(unpacked(70, int(0x80402010u)), (Fields{{14, 0x10}, {15, 0x20}, {16, 0x40}, {17, 0x80}}));
    EXPECT_EQ(unpacked(71, 0x01020304), (Fields{{18, 4}, {19, 3}, {20, 2}, {21, 1}}));
    // Object 72 holds five fields of 6 bits, so -1 gives 63 five times and bits 30 and 31 belong
    // to no field. 5 << 12 is the third field, sub-id 24.
    EXPECT_EQ(unpacked(72, -1), (Fields{{22, 63}, {23, 63}, {24, 63}, {25, 63}, {26, 63}}));
    EXPECT_EQ(unpacked(72, 5 << 12), (Fields{{22, 0}, {23, 0}, {24, 5}, {25, 0}, {26, 0}}));
    EXPECT_TRUE(unpacked(73, -1).empty());

    struct PackCase {
        int sid;
        int w;
        uint32_t current;
        int packedSid;
        uint32_t result;
    };
    // Packing replaces one field and keeps the other bits. 511 is 0x1FF, cut to 0xFF and put at
    // bits 8 to 15 for sub-id 15. 0x41 is cut to its low 6 bits, 1, so 0xFFFFFFFF becomes
    // 0xFFFFFFC1.
    const PackCase cases[] = {
        {15, 511, 0x11223344u, 70, 0x1122FF44u}, // only the low 8 bits of the value
        {17, 0x7F, 0xFFFFFFFFu, 70, 0x7FFFFFFFu},
        {18, 0, 0xFFFFFFFFu, 71, 0xFFFFFF00u},
        {26, 63, 0xC0000000u, 72, 0xFF000000u},  // bits 30 and 31 stay
        {22, 0x41, 0xFFFFFFFFu, 72, 0xFFFFFFC1u},
        {24, 0, 0xFFFFFFFFu, 72, 0xFFFC0FFFu},
    };
    for (const PackCase& c : cases) {
        const std::optional<PackedValue> packed = PackSelector(c.sid, c.w, int(c.current));
        ASSERT_TRUE(packed) << c.sid;
        EXPECT_EQ(packed->key, Obj(7, uint16_t(c.packedSid)));
        EXPECT_EQ(uint32_t(packed->value), c.result) << c.sid;
    }
    // 13 and 27 lie just outside the selectors 14 to 26, which pins both ends of the range.
    for (int sid : {13, 27, 100})
        EXPECT_FALSE(PackSelector(sid, 1, 0));
}

namespace {

struct PackedFixture : ::testing::Test {
    void SetUp() override
    {
        first = AddDevice();
        second = AddDevice();
        seen.SetDispatcher(&hub);
        seen.Subscribe(first->GetDeviceKey(), model::kAllObjects.id, model::kAllObjects.sid);
        seen.Subscribe(second->GetDeviceKey(), model::kAllObjects.id, model::kAllObjects.sid);
    }
    // Destroys the handlers while hub and recorder are still there; left to the members' own
    // order, the recorder would go first.
    void TearDown() override { handlers.clear(); }

    fakes::TestAmpHandler* AddDevice()
    {
        auto list = std::make_unique<model::ObjectList>(fakes::TestTypeList());
        // One packed object more than the four of the Kelo snapshot, so (7, 74) can show which
        // group a command covers.
        modeltests::AddIntRange(*list, 7, 7, 70, 74, 0);
        modeltests::AddIntRange(*list, 61008, 61008, 14, 26, 0);
        device::DeviceInfo info;
        info.devid = hub.AddObjectList(std::move(list));
        info.Type = fakes::kTestType;
        handlers.push_back(std::make_unique<fakes::TestAmpHandler>(info, &hub, app.Services()));
        return handlers.back().get();
    }
    int Value(const fakes::TestAmpHandler* handler, int id, int sid)
    {
        int value = -1;
        handler->GetObjValueI32(handler->GetDeviceKey(), id, sid, value);
        return value;
    }
    // The values go to sub-ids 70, 71 and so on, marked with 0x100 as coming from the device.
    void SetPacked(fakes::TestAmpHandler* handler, std::vector<int> values)
    {
        for (size_t k = 0; k < values.size(); ++k)
            hub.PublishValue<int>(handler->GetDeviceKey(), Obj(7, uint16_t(70 + k)), {values[k]}, 0x100, nullptr);
    }
    std::vector<fakes::Seen> SeenSince(size_t before) const
    {
        auto all = seen.Values();
        return std::vector<fakes::Seen>(all.begin() + std::ptrdiff_t(before), all.end());
    }

    fakes::FakeApp app;
    model::CDispatchBase hub;
    std::vector<std::unique_ptr<fakes::TestAmpHandler>> handlers;
    fakes::TestAmpHandler* first = nullptr;
    fakes::TestAmpHandler* second = nullptr;
    fakes::IntRecorder seen;
};

} // namespace

TEST_F(PackedFixture, FieldChangesReachThePackedObjectAndBack)
{
    PackedSnapshot snapshot(4);
    const PackedSelectors selectors(*first, &hub, snapshot, true);
    SetPacked(first, {0x11223344});

    size_t before = seen.Values().size();
    // The handler's current packed value is the base for the change: in 0x11223344 only the second
    // byte is replaced, giving 0x1122FF44.
    selectors.OnSelectorChange(15, 511);
    EXPECT_EQ(uint32_t(Value(first, 7, 70)), 0x1122FF44u);
    auto told = SeenSince(before);
    // Exactly one publish: changing a selector must not echo back as a display value.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].key, Obj(7, 70).Key());
    EXPECT_EQ(told[0].flags, model::DispatchFlag::Force);

    // A packed value from the device shows as display values that are not written back.
    before = seen.Values().size();
    selectors.OnPackedChange(72, -1);
    told = SeenSince(before);
    ASSERT_EQ(told.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(told[size_t(k)].key, Obj(61008, uint16_t(22 + k)).Key());
        EXPECT_EQ(told[size_t(k)].value, 63);
        // The 0x100 bit keeps display values from being taken for user changes, which would pack
        // them again.
        EXPECT_EQ(told[size_t(k)].flags & 0x100, 0x100);
        EXPECT_EQ(Value(first, 61008, 22 + k), 63);
    }
    // KELO88 translates nothing; only its snapshot commands act.
    const PackedSelectors snapshotOnly(*first, &hub, snapshot, false);
    before = seen.Values().size();
    snapshotOnly.OnSelectorChange(15, 1);
    snapshotOnly.OnPackedChange(70, 1);
    EXPECT_EQ(seen.Values().size(), before);
}

// Two groups are played against each other: a snapshot of four objects shared by both devices, and
// one of five used by the second device alone.
TEST_F(PackedFixture, SnapshotMovesBetweenDevicesOfOneGroup)
{
    PackedSnapshot kelo(4);
    PackedSnapshot kelo88(5);
    const PackedSelectors fromFirst(*first, &hub, kelo, true);
    const PackedSelectors toSecond(*second, &hub, kelo, true);
    const PackedSelectors kelo88OnSecond(*second, &hub, kelo88, false);

    // Writing back before any snapshot was taken does nothing.
    size_t before = seen.Values().size();
    // The hub must stay silent, since writing back an empty snapshot would otherwise overwrite the
    // device's settings.
    toSecond.OnSelectorChange(PackedSelectors::kWriteBackCommand, 1);
    EXPECT_EQ(seen.Values().size(), before);

    // The fifth value lies outside the four-object snapshot. It is there to show that (7, 74) of
    // the second device stays 0.
    SetPacked(first, {1, 2, 3, 4, 5});
    fromFirst.OnSelectorChange(PackedSelectors::kTakeCommand, 1);
    toSecond.OnSelectorChange(PackedSelectors::kWriteBackCommand, 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Value(second, 7, 70 + k), k + 1);
    EXPECT_EQ(Value(second, 7, 74), 0); // not part of this group's snapshot

    // The other group's snapshot is separate and covers (7, 74).
    before = seen.Values().size();
    // The four-object snapshot is filled by now, but this group has taken none yet, so its
    // write-back must still do nothing.
    kelo88OnSecond.OnSelectorChange(PackedSelectors::kWriteBackCommand, 1);
    EXPECT_EQ(seen.Values().size(), before);
    SetPacked(second, {9, 9, 9, 9, 9});
    kelo88OnSecond.OnSelectorChange(PackedSelectors::kTakeCommand, 1);
    // Reset clears the device's packed objects but not the snapshot, which is why the write-back
    // below can bring the nines back.
    kelo88OnSecond.OnSelectorChange(PackedSelectors::kResetCommand, 1);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Value(second, 7, 70 + k), 0) << k;
    EXPECT_EQ(Value(second, 7, 74), 0);
    kelo88OnSecond.OnSelectorChange(PackedSelectors::kWriteBackCommand, 1);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Value(second, 7, 70 + k), 9) << k;
    // Taking the nines for the other group must have left this snapshot at 1, 2, 3, 4.
    ASSERT_TRUE(kelo.Values());
    EXPECT_EQ(kelo.Values()->at(0), 1);
}

TEST(PackedSnapshotTest, TakeKeepsMissingValuesAndReadersSeeWholeSnapshots)
{
    PackedSnapshot snapshot(4);
    EXPECT_FALSE(snapshot.Values());
    snapshot.Take({1, 2, 3, 4});
    // A missing value keeps what the snapshot held before, so {1, 2, 3, 4} becomes {1, 7, 3, 4}.
    snapshot.Take({std::nullopt, 7, std::nullopt, std::nullopt});
    EXPECT_EQ(*snapshot.Values(), (std::vector<int>{1, 7, 3, 4}));

    // Devices on different threads take and write back at once: a reader never sees a mix.
    std::atomic<bool> mixed{false};
    // Equal values are needed before the threads start: the reader compares the first with the
    // last, and the leftover 1 and 4 would look like a mix.
    snapshot.Take({0, 0, 0, 0});
    {
        // Both threads are joined at the end of the inner block, so mixed is read only after they
        // have finished.
        std::jthread writer([&] {
            for (int round = 0; round < 2000; ++round)
                snapshot.Take({round, round, round, round});
        });
        std::jthread reader([&] {
            for (int round = 0; round < 2000; ++round) {
                // One copy per round; two separate calls could return different snapshots and
                // prove nothing about a single one.
                const std::vector<int> values = *snapshot.Values();
                if (values[0] != values[3])
                    mixed = true;
            }
        });
    }
    EXPECT_FALSE(mixed);
    EXPECT_EQ(PackedSnapshot::KeloGroup().Objects().size(), 4u);
    EXPECT_EQ(PackedSnapshot::Kelo88Group().Objects().back(), Obj(7, 74));
}

} // namespace packed_selectors
