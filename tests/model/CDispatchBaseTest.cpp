/*
 * Tests the hub that stores device values and tells subscribers about them. In most tests a value
 * is published for a device and an object key; the hub stores it if the rules allow and then calls
 * the key's own subscribers, the device-wide ones and the global ones, in that order. The fake
 * subscribers write each call into one shared log, which is compared with the expected receivers,
 * values and flags. The tests at the end run publishers, readers and subscribers on several
 * threads and check that no value is seen half written and that no subscriber is called after its
 * destruction.
 */
#include "DispatchFakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <algorithm>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <thread>

using namespace model;
using fakes::AllTypes;
using fakes::Call;
using fakes::receiversOf;

namespace {

// Keys of the objects in deviceList(), apart from kMissing, which has no object there and serves
// the cases where a value has nowhere to be stored.
constexpr Obj kGain{10, 0};
constexpr Obj kName{11, 0};
constexpr Obj kLevel{12, 0};
constexpr Obj kMissing{99, 0};

// Builds a new list on each call: an int that can be written, a char that can be written and a
// float that can only be read. The tests rely on these differences in type and access.
std::unique_ptr<ObjectList> deviceList()
{
    auto list = std::make_unique<ObjectList>();
    auto gain = std::make_unique<ObjectT<int>>(kGain.id, kGain.sid);
    gain->flags = ObjectFlag::readable | ObjectFlag::writeable;
    // Exactly one value, so that publishing two values does not match the count. The default 7
    // differs from it, so a reset to the default can be seen.
    gain->data = {1};
    gain->def = 7;
    list->Add(std::move(gain));
    auto name = std::make_unique<ObjectT<char>>(kName.id, kName.sid);
    name->flags = ObjectFlag::readable | ObjectFlag::writeable;
    list->Add(std::move(name));
    auto level = std::make_unique<ObjectT<float>>(kLevel.id, kLevel.sid);
    level->flags = ObjectFlag::readable;
    list->Add(std::move(level));
    return list;
}

// Gives each test a hub with one device and four subscribers: a and b on kGain, wide on all
// objects of the device, global on all devices.
class DispatchHubTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The device key exists only once the list is added, and the subscribers need their hub
        // before Subscribe, which takes no hub of its own.
        device = hub.AddObjectList(deviceList());
        for (AllTypes* subscriber : {&a, &b, &wide, &global})
            subscriber->SetDispatcher(&hub);
        a.Subscribe(device, kGain.id, kGain.sid);
        b.Subscribe(device, kGain.id, kGain.sid);
        wide.Subscribe(device, 0xFFFF, 0xFFFF);
        global.Subscribe(kAllDevices, 0xFFFF, 0xFFFF);
    }

    // Refers to the object inside the hub's list, not to a copy, so tests can set up and inspect
    // the stored state. The reference holds as long as that list does.
    ObjectT<int>& gain() { return *hub.FindObjectList(device)->FindObjectT<int>(kGain.Key()); }

    CDispatchBase hub;
    int32_t device = 0;
    // Declared before the subscribers, which are constructed with it. As members are destroyed in
    // reverse order, the subscribers go before the log and the hub.
    std::vector<Call> log;
    AllTypes a{"a", log}, b{"b", log}, wide{"wide", log}, global{"global", log};
};

TEST_F(DispatchHubTest, SenderAndSetRules)
{
    struct Case {
        const char* name;
        int flags;
        CDispatchObject0* sender;
        std::vector<std::string> told;
    };
    // A sender is left out unless SenderOnly is given, which reverses the rule. The set flags then
    // narrow the choice: OwnSetOnly with sender a leaves b, and SkipObjectSet leaves wide and
    // global. In the last row the sender is in no set that is searched, so nobody is told.
    const Case cases[] = {
        {"all but the sender", 0, &a, {"b", "wide", "global"}},
        {"no sender", 0, nullptr, {"a", "b", "wide", "global"}},
        {"only the sender", DispatchFlag::SenderOnly, &a, {"a"}},
        {"own set only", DispatchFlag::OwnSetOnly, &a, {"b"}},
        {"skip own set", DispatchFlag::SkipObjectSet, &a, {"wide", "global"}},
        {"device-wide sender", DispatchFlag::SenderOnly, &wide, {"wide"}},
        {"sender outside own set", DispatchFlag::SenderOnly | DispatchFlag::OwnSetOnly, &wide, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The result is 0 even in the row where no subscriber is reached.
        EXPECT_EQ(hub.PublishValue<int>(device, kGain, {5}, c.flags, c.sender), 0);
        EXPECT_EQ(receiversOf(log), c.told);
        for (const Call& call : log)
            EXPECT_EQ(call.flags, c.flags);
    }
}

TEST_F(DispatchHubTest, StoreRules)
{
    struct Case {
        const char* name;
        bool writeable;
        bool storeEnabled;
        Obj key;
        std::vector<int> values;
        int flags;
        int stored;        // first stored value afterwards
        double seen;       // first value the subscriber saw
        int seenCount;
        bool temporary;    // flag 0x1000000 added
    };
    // Storing and telling are separate: with a read-only object the subscriber sees 5 while 1
    // stays stored. A count that does not match is refused and the old value 1 is told, unless Fit
    // cuts {5, 6} down to one value. Where there is no object, or storing is disabled, both values
    // travel in a temporary object.
    const Case cases[] = {
        {"stored", true, true, kGain, {5}, 0, 5, 5, 1, false},
        {"not writeable", false, true, kGain, {5}, 0, 1, 5, 1, false},
        {"forced", false, true, kGain, {5}, DispatchFlag::Force, 5, 5, 1, false},
        {"no store", true, true, kGain, {5}, DispatchFlag::NoStore, 1, 5, 1, false},
        {"refused count", true, true, kGain, {5, 6}, 0, 1, 1, 1, false},
        {"fitted count", true, true, kGain, {5, 6}, DispatchFlag::Fit, 5, 5, 1, false},
        {"missing object", true, true, kMissing, {5, 6}, 0, 1, 5, 2, true},
        {"store disabled", true, false, kGain, {5, 6}, 0, 1, 5, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one hub, so value, access and store switch are set anew for each.
        gain().data = {1};
        gain().SetFlag(ObjectFlag::writeable, c.writeable);
        hub.SetStoreEnabled(c.storeEnabled);
        log.clear();
        hub.PublishValue<int>(device, c.key, c.values, c.flags, &a);
        EXPECT_EQ(gain().data[0], c.stored);
        // The sender a is left out. For kGain that leaves b, wide and global; kMissing has no
        // subscribers of its own, so just wide and global remain.
        ASSERT_EQ(log.size(), c.key == kMissing ? 2u : 3u);
        EXPECT_EQ(log[0].firstValue, c.seen);
        EXPECT_EQ(log[0].count, c.seenCount);
        EXPECT_NE(log[0].object, &gain()) << "subscribers get a copy, never the shared object";
        EXPECT_EQ((log[0].flags & DispatchFlag::Temporary) != 0, c.temporary);
    }
}

// A page's write of one element: stored where the parameter may take it, told to the others
// always; without a parameter of its class the value travels alone.
TEST_F(DispatchHubTest, SetObjDataStoresWhereItMayAndAlwaysTellsTheOthers)
{
    // The key 0/0 is accepted with result 0 but tells nobody.
    EXPECT_EQ(hub.SetObjData<int>(device, Obj(0, 0), 5, 0, 0, &a), 0);
    EXPECT_TRUE(log.empty());
    struct Case {
        const char* name;
        Obj key;
        int index;
        bool writeable;
        bool storeEnabled;
        int stored;
        double seen;
        bool temporary;
    };
    // An index outside the object's single value changes nothing, and the stored 42 is told.
    // Without an int object under the key there is nothing to index: kLevel holds floats, so index
    // 3 does no harm and the value 5 is told as temporary.
    const Case cases[] = {
        {"stored", kGain, 0, true, true, 5, 5, false},
        {"not writeable", kGain, 0, false, true, 42, 5, false},
        {"index beyond", kGain, 1, true, true, 42, 42, false},
        {"index not a number", kGain, INT_MIN, true, true, 42, 42, false},
        {"store disabled", kGain, 0, true, false, 42, 5, true},
        {"missing object", kMissing, 3, true, true, 42, 5, true},
        {"parameter of another class", kLevel, 3, true, true, 42, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gain().data = {42};
        gain().SetFlag(ObjectFlag::writeable, c.writeable);
        hub.SetStoreEnabled(c.storeEnabled);
        log.clear();
        EXPECT_EQ(hub.SetObjData<int>(device, c.key, 5, c.index, 0, &a), 0);
        EXPECT_EQ(gain().data[0], c.stored);
        ASSERT_FALSE(log.empty());
        // Global subscribers come last, so the last entry exists for each row, whatever the number
        // of calls before it.
        EXPECT_EQ(log.back().receiver, "global");
        EXPECT_EQ(log.back().firstValue, c.seen);
        EXPECT_EQ(log.back().count, 1);
        EXPECT_NE(log.back().object, &gain()) << "subscribers get a copy, never the shared object";
        EXPECT_EQ((log.back().flags & DispatchFlag::Temporary) != 0, c.temporary);
    }
    hub.SetStoreEnabled(true);
}

TEST_F(DispatchHubTest, MissingObjectReachesOwnSubscribersOfThatKey)
{
    AllTypes missing("missing", log);
    missing.SetDispatcher(&hub);
    // Subscribing needs no object under the key, so a subscriber can wait for a key that the
    // device's list does not hold.
    missing.Subscribe(device, kMissing.id, kMissing.sid);
    hub.PublishValue<int>(device, kMissing, {1, 2, 3}, 0, &a);
    EXPECT_EQ(receiversOf(log), (std::vector<std::string>{"missing", "wide", "global"}));
    EXPECT_EQ(log[0].count, 3);
    // The hub adds the Temporary flag by itself; the publication passed 0.
    EXPECT_EQ(log[0].flags, DispatchFlag::Temporary);
}

TEST_F(DispatchHubTest, DeviceWithoutTableToldOnlyThroughTheGivenSet)
{
    const int32_t other = hub.AddObjectList(deviceList());
    // The set given by the caller is told although it belongs to another device, and the result is
    // -1 because nobody ever subscribed to this one. The global subscriber is not told either.
    EXPECT_EQ(hub.Notify<int>(hub.FindSubscribers(device, kGain), other, &gain(), 0, nullptr), -1);
    EXPECT_EQ(receiversOf(log), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(hub.PublishValue<int>(other, kGain, {4}, 0, nullptr), -1);
    EXPECT_EQ(hub.PublishValue<int>(device, Obj(0, 0), {4}, 0, nullptr), 0);
    // Still the two calls from above: neither the device without subscribers nor the key 0/0 added
    // one.
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(DispatchHubTest, ElementTypeSelectsReceivers)
{
    std::vector<Call> intLog;
    // Takes int objects only, but subscribes to all keys, so that the type alone decides what
    // reaches it.
    fakes::Receiver<int> ints("ints", intLog);
    ints.SetDispatcher(&hub);
    ints.Subscribe(device, 0xFFFF, 0xFFFF);
    hub.PublishValue<char>(device, kName, {'x'}, 0, nullptr);
    // kLevel is read-only, so Force is needed for the 0.5 to be stored and found at the end.
    hub.PublishValue<float>(device, kLevel, {0.5f}, DispatchFlag::Force, nullptr);
    hub.PublishValue<int>(device, kGain, {3}, 0, nullptr);
    ASSERT_EQ(intLog.size(), 1u);
    EXPECT_EQ(intLog[0].type, "int");
    EXPECT_EQ(hub.FindObjectList(device)->FindObjectT<float>(kLevel.Key())->data[0], 0.5f);
}

TEST_F(DispatchHubTest, SubscriptionsAreUniqueAndDeadEntriesSkipped)
{
    // Subscribing a second time succeeds but adds no entry: a and b are still the two members.
    EXPECT_EQ(hub.Subscribe(device, kGain, &a), 0);
    EXPECT_EQ(hub.FindSubscribers(device, kGain).GetCount(), 2);
    // Three ways to fail: a key without subscribers, an unknown device, and a subscriber that is
    // not in this key's own set. The device-wide entry of wide does not count for kGain.
    EXPECT_EQ(hub.Unsubscribe(device, kLevel, &a), -1);
    EXPECT_EQ(hub.Unsubscribe(12345, kGain, &a), -1);
    EXPECT_EQ(hub.Unsubscribe(device, kGain, &wide), -1);
    {
        AllTypes shortLived("short", log);
        // Subscribed straight through the hub, with no dispatcher set on the object itself. Its
        // entry must still do no harm once it is destroyed at the end of this block.
        hub.Subscribe(device, kGain, &shortLived);
        EXPECT_EQ(hub.FindSubscriberEntries(device, kGain).size(), 3u);
    }
    hub.PublishValue<int>(device, kGain, {2}, 0, nullptr);
    EXPECT_EQ(receiversOf(log), (std::vector<std::string>{"a", "b", "wide", "global"}));
    // After the publication the entry of the destroyed subscriber is gone and the count is back
    // from 3 to 2.
    EXPECT_EQ(hub.FindSubscriberEntries(device, kGain).size(), 2u);
    EXPECT_FALSE(hub.FindSubscribers(device, kLevel).Exists());
}

TEST_F(DispatchHubTest, NotifyObjectKinds)
{
    struct Case {
        const char* name;
        Obj key;
        int kind;
        int flags;
        bool result;
        int gainAfter;
    };
    // ValueKeep tells the stored value; ValueDef first puts the default in its place, so gain goes
    // from 1 to 7. That counts as a write and fails on the read-only kLevel unless forced.
    const Case cases[] = {
        {"keep, readable", kGain, ValueKeep, 0, true, 1},
        {"default, writeable", kGain, ValueDef, 0, true, 7},
        {"default, not writeable", kLevel, ValueDef, 0, false, 1},
        {"default, forced", kLevel, ValueDef, DispatchFlag::Force, true, 1},
        {"missing object", kMissing, ValueKeep, 0, false, 1},
        {"char object", kName, ValueKeep, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gain().data = {1};
        log.clear();
        EXPECT_EQ(hub.NotifyObject(device, c.key, c.kind, c.flags, nullptr), c.result);
        EXPECT_EQ(gain().data[0], c.gainAfter);
        // Subscribers are told exactly when the call reports success.
        EXPECT_EQ(log.empty(), !c.result);
    }
    EXPECT_FALSE(hub.NotifyObject(4711, kGain, ValueKeep, 0, nullptr));
    EXPECT_TRUE(hub.FindAndNotifyObject(device, kGain, ValueKeep, 0, nullptr));
    // NotifyObject accepts the char object in the table above, but this call does not.
    EXPECT_FALSE(hub.FindAndNotifyObject(device, kName, ValueKeep, 0, nullptr));
    // Made without flags and in no list, so it is not readable: telling its value is refused with
    // -1 unless forced.
    ObjectT<int> unreadable(5, 5);
    EXPECT_EQ(hub.NotifyObject<int>(device, &unreadable, ValueKeep, 0, nullptr), -1);
    EXPECT_EQ(hub.NotifyObject<int>(device, &unreadable, ValueKeep, DispatchFlag::Force, nullptr), 0);
}

// The live tick's announcement of stored values: each key's own subscribers once, with the values
// the device holds; keys nobody subscribes to (none ever, or no longer) tell no one, and the
// device-wide and global subscribers, told when the values were stored, are not told again.
TEST_F(DispatchHubTest, OwnSubscribersOfEachKeyAreToldTheStoredValuesOnce)
{
    AllTypes levels("levels", log);
    levels.SetDispatcher(&hub);
    levels.Subscribe(device, kLevel.id, kLevel.sid);
    levels.Unsubscribe(device, kLevel.id, kLevel.sid); // its set stays, empty
    gain().data = {6};
    const std::vector<uint32_t> keys = {kName.Key(), kGain.Key(), kLevel.Key(), kMissing.Key()};
    // The result counts keys, not calls: only kGain has subscribers of its own, although both a
    // and b are told.
    EXPECT_EQ(hub.NotifyOwnSubscribers(device, keys, DispatchFlag::FromDevice), 1);
    EXPECT_EQ(receiversOf(log), (std::vector<std::string>{"a", "b"}));
    for (const Call& call : log) {
        EXPECT_EQ(call.key, kGain.Key());
        EXPECT_EQ(call.firstValue, 6);
        // OwnSetOnly is added to the caller's flags, which keeps wide and global from being told.
        EXPECT_EQ(call.flags, DispatchFlag::FromDevice | DispatchFlag::OwnSetOnly);
    }
    // A subscriber that comes between two announcements hears the next one.
    levels.Subscribe(device, kLevel.id, kLevel.sid);
    log.clear();
    // Now kGain and kLevel count, with three calls in the order of the keys.
    EXPECT_EQ(hub.NotifyOwnSubscribers(device, keys, 0), 2);
    EXPECT_EQ(receiversOf(log), (std::vector<std::string>{"a", "b", "levels"}));
    EXPECT_EQ(hub.NotifyOwnSubscribers(4711, keys, 0), 0);
    // Once the last object subscriber has gone, only device-wide and global ones are left.
    for (AllTypes* subscriber : {&a, &b})
        subscriber->Unsubscribe(device, kGain.id, kGain.sid);
    levels.Unsubscribe(device, kLevel.id, kLevel.sid);
    log.clear();
    EXPECT_EQ(hub.NotifyOwnSubscribers(device, keys, 0), 0);
    EXPECT_TRUE(log.empty());
    a.Subscribe(device, kGain.id, kGain.sid);
    // A subscription made after the last one had gone must be noticed again.
    EXPECT_EQ(hub.NotifyOwnSubscribers(device, keys, 0), 1);
}

// A block of a device's values published at once tells each subscriber what one publication per
// value tells, in the same order, and stores the same.
TEST_F(DispatchHubTest, PublishEachTellsWhatOnePublicationPerValueTells)
{
    // Covers the cases that grouping could get wrong: kGain occurs twice, so both 4 and 5 must be
    // told in turn and 5 stored last; one key has no object, one is 0/0, and kLevel holds floats
    // while the block carries ints.
    const std::vector<KeyedValue> block = {{kGain, 4}, {kMissing, 8}, {Obj(0, 0), 1}, {kGain, 5}, {kLevel, 2}};
    struct Case {
        const char* name;
        int flags;
        CDispatchObject0* sender;
    };
    const Case cases[] = {
        {"plain", 0, nullptr},
        {"off the GUI thread, forced", DispatchFlag::SkipObjectSet | DispatchFlag::Force, &a},
        {"not stored", DispatchFlag::NoStore, &wide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gain().data = {1};
        log.clear();
        // The reference run: one publication per value, its log and stored value kept for the
        // comparison.
        for (const KeyedValue& value : block)
            hub.PublishValue<int>(device, value.key, {value.value}, c.flags, c.sender);
        const std::vector<Call> one = log;
        const int stored = gain().data[0];
        // Both runs must start from the same stored value, or a refused store would look like a
        // difference.
        gain().data = {1};
        log.clear();
        hub.PublishEach(device, block, c.flags, c.sender);
        EXPECT_EQ(gain().data[0], stored);
        // Stops on unequal lengths, since the loop below indexes both logs with the same i.
        ASSERT_EQ(log.size(), one.size());
        for (size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i].receiver, one[i].receiver) << i;
            EXPECT_EQ(log[i].key, one[i].key) << i;
            EXPECT_EQ(log[i].flags, one[i].flags) << i;
            EXPECT_EQ(log[i].type, one[i].type) << i;
            EXPECT_EQ(log[i].firstValue, one[i].firstValue) << i;
        }
    }
    EXPECT_EQ(hub.PublishEach(device, {}, 0, nullptr), 0);
}

TEST_F(DispatchHubTest, NotifyDisabledTellsNobody)
{
    hub.SetNotifyEnabled(false);
    EXPECT_EQ(hub.PublishValue<int>(device, kGain, {9}, 0, nullptr), 0);
    EXPECT_TRUE(log.empty());
    // Switching off notification does not stop storing.
    EXPECT_EQ(gain().data[0], 9);
}

// A subscriber that is a table, an int range and a drop list at once, but no float range, so that
// one collector finds nothing. The empty overrides are there only to make the type complete.
struct Views : CDispatchObject0, ArrayCtrlView, ValueRangeView<int>, DropListView {
    void SetRowValue(int, int) override {}
    void SetCellText(int, int, const std::string&) override {}
    void SetMax(int) override {}
    void SetMin(int) override {}
    int GetValue() const override { return 0; }
    void ClearEntries() override {}
    void AddEntry(int, const std::string&) override {}
    void SetValue(int, bool) override {}
};

TEST_F(DispatchHubTest, CollectorsTakeMatchingViewsOfTheObjectSetOnly)
{
    Views views;
    hub.Subscribe(device, kGain, &views);
    // Also subscribed to all objects, yet it is collected once below: the collectors look at the
    // key's own set alone.
    hub.Subscribe(device, kAllObjects, &views);
    // The null entry checks that a collector replaces what the vector held and does not append to
    // it.
    std::vector<ArrayCtrlView*> tables{nullptr};
    std::vector<ValueRangeView<int>*> ints;
    std::vector<ValueRangeView<float>*> floats;
    std::vector<DropListView*> drops;
    EXPECT_TRUE(hub.GetArrayCtrlSubscribers(device, kGain, tables));
    EXPECT_EQ(tables, std::vector<ArrayCtrlView*>{&views});
    EXPECT_TRUE(hub.GetIntSubscribers(device, kGain, ints));
    EXPECT_TRUE(hub.GetDropListSubscribers(device, kGain, drops));
    EXPECT_FALSE(hub.GetFloatSubscribers(device, kGain, floats));
    // kLevel has no subscribers of its own. The vector still holds the view found before and must
    // be emptied even though the result is false.
    EXPECT_FALSE(hub.GetIntSubscribers(device, kLevel, ints));
    EXPECT_TRUE(ints.empty());
}

TEST(DispatchHubListsTest, DeviceListsAndKeys)
{
    CDispatchBase hub;
    hub.CreateObjectList(kVirtualDevice)->uid = 3;
    auto first = deviceList();
    first->uid = 77;
    const int32_t k1 = hub.AddObjectList(std::move(first));
    const int32_t k2 = hub.AddObjectList(deviceList());
    // New keys must avoid two values with a meaning of their own: 0 is the virtual device in the
    // key list below, and -1 is where global subscriptions go.
    for (int32_t key : {k1, k2})
        EXPECT_FALSE(key == 0 || key == -1);
    EXPECT_NE(k1, k2);
    EXPECT_EQ(hub.FindDeviceByUid(77), k1);
    // 0 means that no device has this uid.
    EXPECT_EQ(hub.FindDeviceByUid(78), 0);
    // -1 stands for no known maximum: none set yet, no such object, or no such device.
    EXPECT_EQ(hub.GetMaxDataCount(k1, kGain), -1);
    hub.FindObjectList(k1)->FindObject(kGain.Key())->maxdatacount = 8;
    EXPECT_EQ(hub.GetMaxDataCount(k1, kGain), 8);
    EXPECT_EQ(hub.GetMaxDataCount(k1, kMissing), -1);
    EXPECT_EQ(hub.GetMaxDataCount(999, kGain), -1);
    EXPECT_EQ(hub.GetDeviceKeys(), (std::vector<int32_t>{0, k1, k2}));

    // Adding under an existing key replaces its list; the key stays the same.
    hub.AddObjectList(k2, deviceList());
    // Removing the device from the hub only gives up the hub's share, so a list held here lives on
    // with its three objects.
    auto held = hub.FindObjectList(k2);
    hub.RemoveObjectList(k2);
    EXPECT_EQ(hub.FindObjectList(k2), nullptr);
    EXPECT_EQ(held->GetCount(), 3); // still usable by whoever holds it
    EXPECT_EQ(hub.GetDeviceKeys(), (std::vector<int32_t>{0, k1}));
}

TEST(DispatchHubListsTest, RemoveDeviceAndDump)
{
    CDispatchBase hub;
    std::vector<Call> log;
    AllTypes subscriber("s", log);
    subscriber.SetDispatcher(&hub);
    // Device 5 has no object list; subscriptions are kept apart from the lists and do not need
    // one.
    subscriber.Subscribe(5, 3, 2);
    subscriber.Subscribe(5, 0xFFFF, 0xFFFF);
    subscriber.Subscribe(-1, 0xFFFF, 0xFFFF);
    // The number after the $ is the packed key, with sid in the upper 16 bits: 2 * 65536 + 3 =
    // 131075.
    EXPECT_EQ(hub.Dump(), "Broadcast: 1 members\n\nDevice Broadcasts: 1 devices\n\n"
                          "Device Id: 5, \t\t1 members\nDevice / Obj tables:\n"
                          "---Device Id: 5, objectcount: 1\nObj [3/2]($131075), \t\t1 members\n");
    EXPECT_EQ(hub.RemoveDevice(5), 0);
    // The first call removed the subscriptions of device 5, so there is nothing left for the
    // second.
    EXPECT_EQ(hub.RemoveDevice(5), -1);
    EXPECT_FALSE(hub.FindSubscribers(5, Obj(3, 2)).Exists());
}

// Counts its calls; OnDispatch may take a while, to be destroyed on another thread meanwhile.
struct Flags {
    std::atomic<bool> inside{false};
    std::atomic<bool> destroyed{false};
    // Stays set once a call has found the receiver destroyed.
    std::atomic<bool> callSawDestroyed{false};
    std::atomic<long> calls{0};
};

// Keeps its marks in a Flags object that outlives it, so they can still be read after its
// destruction.
class ThreadedReceiver : public CDispatchObject0, public CDispatchObject<int>, public CDispatchObject<float> {
public:
    ThreadedReceiver(Flags& flags, int delayMs)
        : CDispatchObject<int>(this), CDispatchObject<float>(this), flags_(flags), delayMs_(delayMs)
    {
    }
    ~ThreadedReceiver() override
    {
        // Must come first: it waits for a call still running on another thread and prevents
        // further ones. Left to a base class it would be too late, because this class's part would
        // already be gone.
        StopDispatch();
        flags_.destroyed = true;
    }
    void OnDispatch(int, ObjectO*, int) override
    {
        flags_.inside = true;
        // Holds the call open, so that a destructor that did not wait would set destroyed before
        // the next line reads it.
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
        flags_.callSawDestroyed = flags_.callSawDestroyed || flags_.destroyed;
        ++flags_.calls;
    }

private:
    Flags& flags_;
    int delayMs_;
};

TEST(DispatchHubThreadsTest, DestroyingASubscriberWaitsForItsRunningCall)
{
    CDispatchBase hub;
    const int32_t device = hub.AddObjectList(deviceList());
    Flags flags;
    auto receiver = std::make_unique<ThreadedReceiver>(flags, 30);
    receiver->SetDispatcher(&hub);
    receiver->Subscribe(device, kGain.id, kGain.sid);
    std::thread publisher([&] { hub.PublishValue<int>(device, kGain, {3}, 0, nullptr); });
    // Waits until the call is really running; destroying the receiver earlier would test nothing.
    while (!flags.inside)
        std::this_thread::yield();
    // Has to block until the call is over. The count is checked before the join, so only this wait
    // can guarantee that it is already 1.
    receiver.reset();
    EXPECT_EQ(flags.calls, 1);
    publisher.join();
    EXPECT_FALSE(flags.callSawDestroyed);
    // The receiver is gone, so this publication must leave the count at 1.
    hub.PublishValue<int>(device, kGain, {4}, 0, nullptr);
    EXPECT_EQ(flags.calls, 1);
}

TEST(DispatchHubThreadsTest, PublishingWhileDevicesAndSubscribersComeAndGo)
{
    CDispatchBase hub;
    std::atomic<bool> stop{false};
    std::vector<int32_t> devices;
    for (int i = 0; i < 4; ++i)
        devices.push_back(hub.AddObjectList(deviceList()));
    std::vector<std::thread> workers;
    std::atomic<long> published{0};
    for (int w = 0; w < 3; ++w)
        workers.emplace_back([&, w] {
            for (int n = 0; !stop; ++n) {
                // Each worker starts at a different device and moves round all four, so they keep
                // meeting the device being replaced below.
                const int32_t device = devices[(n + w) % devices.size()];
                hub.PublishValue<int>(device, kGain, {n}, DispatchFlag::NoStore, nullptr);
                hub.NotifyObject(device, kLevel, ValueKeep, 0, nullptr);
                ++published;
            }
        });
    // A deque does not move its elements when it grows at the end, so each receiver's reference to
    // its Flags stays valid.
    std::deque<Flags> flags;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    // Runs for at least 200 ms and at least 20 rounds, so a slow machine still goes through each
    // device several times.
    for (int round = 0; std::chrono::steady_clock::now() < end || round < 20; ++round) {
        const int32_t device = devices[round % devices.size()];
        {
            // Lives only for this block, so its destructor often runs while a worker is publishing
            // to the same device.
            ThreadedReceiver subscriber(flags.emplace_back(), 0);
            subscriber.SetDispatcher(&hub);
            subscriber.Subscribe(device, kGain.id, kGain.sid);
            subscriber.Subscribe(device, 0xFFFF, 0xFFFF);
            std::this_thread::yield();
        }
        hub.RemoveDevice(device);
        hub.RemoveObjectList(device);
        // The same key is used again, so the workers can go on reading devices, which does not
        // change while they run.
        hub.AddObjectList(device, deviceList());
    }
    stop = true;
    for (auto& worker : workers)
        worker.join();
    EXPECT_GT(published.load(), 0);
    // Read after the workers are joined, when no call can be running any more.
    for (const Flags& f : flags)
        EXPECT_FALSE(f.callSawDestroyed);
}

// A subscriber that, on its first call, lets another thread publish a new value of the same
// object and then looks at its own object again.
class PublishDuringCall : public CDispatchObject0, public CDispatchObject<int> {
public:
    PublishDuringCall(CDispatchBase& hub, int32_t device) : CDispatchObject<int>(this), hub_(hub), device_(device) {}
    // Ends dispatching before the members that OnDispatch uses are destroyed.
    ~PublishDuringCall() override { StopDispatch(); }

    void OnDispatch(int, ObjectO* object, int) override
    {
        // The publication started below reaches this subscriber too; without this check each call
        // would start another one.
        if (started_.exchange(true))
            return;
        auto& ints = static_cast<ObjectT<int>&>(*object);
        before = ints.data.at(0);
        auto other = std::async(std::launch::async, [this] { hub_.PublishValue<int>(device_, kGain, {99}, 0, nullptr); });
        // A publication that waited for this running call could never finish in time; the limit
        // turns that into a failed check.
        otherFinished = other.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        // The same object is read again after 99 has been published. It must still hold 5, because
        // a subscriber works on its own copy.
        after = ints.data.at(0);
    }

    int before = 0, after = 0;
    bool otherFinished = false;

private:
    CDispatchBase& hub_;
    int32_t device_;
    std::atomic<bool> started_{false};
};

TEST(DispatchHubThreadsTest, SubscriberKeepsItsValuesWhileAnotherThreadPublishes)
{
    CDispatchBase hub;
    const int32_t device = hub.AddObjectList(deviceList());
    PublishDuringCall subscriber(hub, device);
    subscriber.SetDispatcher(&hub);
    subscriber.Subscribe(device, kGain.id, kGain.sid);

    hub.PublishValue<int>(device, kGain, {5}, 0, nullptr);

    EXPECT_TRUE(subscriber.otherFinished) << "a publication must not wait for a running subscriber";
    EXPECT_EQ(subscriber.before, 5);
    EXPECT_EQ(subscriber.after, 5);
    std::vector<int> stored;
    // The store itself has moved on to 99, so the old value above was not kept by holding back the
    // write.
    ASSERT_TRUE(hub.FindObjectList(device)->ReadValues(kGain.Key(), stored));
    EXPECT_EQ(stored, std::vector<int>{99});
}

constexpr Obj kBands{20, 0};

// One writeable object of four values, all 0.
std::unique_ptr<ObjectList> bandsList()
{
    auto list = std::make_unique<ObjectList>();
    auto bands = std::make_unique<ObjectT<int>>(kBands.id, kBands.sid);
    bands->flags = ObjectFlag::readable | ObjectFlag::writeable;
    bands->data = {0, 0, 0, 0};
    list->Add(std::move(bands));
    return list;
}

// Publications of {n, n, n, n} from two threads while the values are read and the list is copied:
// every read sees one whole publication.
TEST(DispatchHubThreadsTest, ReadersSeeWholePublications)
{
    CDispatchBase hub;
    const int32_t device = hub.AddObjectList(bandsList());
    const auto shared = hub.FindObjectList(device);

    std::atomic<bool> stop{false};
    std::vector<std::thread> publishers;
    for (int w = 0; w < 2; ++w)
        publishers.emplace_back([&, w] {
            // One thread publishes even numbers and the other odd ones, so values mixed from both
            // are never all equal.
            for (int n = w; !stop; n += 2)
                hub.PublishValue<int>(device, kBands, {n, n, n, n}, 0, nullptr);
        });
    int torn = 0;
    for (int i = 0; i < 3000; ++i) {
        std::vector<int> values;
        // Two ways of reading are checked: the values of one object, and a copy of the whole list.
        shared->ReadValues(kBands.Key(), values);
        const ObjectList copy(*shared);
        const std::vector<int>& copied = static_cast<const ObjectT<int>&>(copy[0]).data;
        // Whole means four equal values. The size is tested first, so front() is not called on an
        // empty vector.
        for (const std::vector<int>* seen : std::initializer_list<const std::vector<int>*>{&values, &copied})
            if (seen->size() != 4 || std::count(seen->begin(), seen->end(), seen->front()) != 4)
                ++torn;
    }
    stop = true;
    for (auto& publisher : publishers)
        publisher.join();
    EXPECT_EQ(torn, 0);
}

// A page writes one element while device answers publish the whole object on another thread:
// every subscriber and every reader sees one whole publication, with or without the page's
// element, and the page's last write stays once the answers stop.
TEST(DispatchHubThreadsTest, PageWritesRacingPublicationsKeepValuesWhole)
{
    CDispatchBase hub;
    const int32_t device = hub.AddObjectList(bandsList());
    const auto shared = hub.FindObjectList(device);

    // Whole: elements 0, 1 and 3 of one publication; element 2 that publication's or the page's.
    const auto whole = [](const std::vector<int>& v) {
        // {7, 7, -1, 7} is whole, with the page's element in it; {7, 7, 7, 8} is not. Publications
        // start at 1 and count up, so -1 can only come from the page.
        return v.size() == 4 && v[0] == v[1] && v[0] == v[3] && (v[2] == v[0] || v[2] == -1);
    };
    // Atomic because the checker can count during publications from the other thread while the
    // loop below counts too.
    std::atomic<int> torn{0};
    class Checker : public CDispatchObject0, public CDispatchObject<int> {
    public:
        Checker(const std::function<void(const std::vector<int>&)>& check) : CDispatchObject<int>(this), check_(check) {}
        // Must run before check_ is destroyed, since a call may be using it on the other thread.
        ~Checker() override { StopDispatch(); }
        void OnDispatch(int, ObjectO* object, int) override { check_(static_cast<ObjectT<int>&>(*object).data); }

    private:
        std::function<void(const std::vector<int>&)> check_;
    } checker([&](const std::vector<int>& seen) {
        if (!whole(seen))
            ++torn;
    });
    checker.SetDispatcher(&hub);
    checker.Subscribe(device, kBands.id, kBands.sid);

    std::atomic<bool> stop{false};
    std::thread answers([&] {
        for (int n = 1; !stop; ++n)
            hub.PublishValue<int>(device, kBands, {n, n, n, n}, 0, nullptr);
    });
    for (int i = 0; i < 3000; ++i) {
        hub.SetObjData<int>(device, kBands, -1, 2, 0, nullptr);
        // A missing copy counts as torn, because the object is in the list for the whole test.
        const std::unique_ptr<ObjectO> copy = shared->CopyObject(kBands.Key());
        if (!copy || !whole(static_cast<const ObjectT<int>&>(*copy).data))
            ++torn;
    }
    stop = true;
    answers.join();
    // Written again after the join: during the race a later answer could have replaced element 2,
    // but now nothing can.
    hub.SetObjData<int>(device, kBands, -1, 2, 0, nullptr);
    std::vector<int> stored;
    ASSERT_TRUE(shared->ReadValues(kBands.Key(), stored));
    EXPECT_EQ(stored[2], -1);
    EXPECT_EQ(torn.load(), 0);
}

} // namespace
