/*
 * Tests how subscribers record subscriptions, enter them in a hub and are told of published
 * values. The fixture gives the hub two devices with equal objects, and publishAll sends to
 * objects 1 to 3 of one device and names the receivers found in the shared log. A subscriber's own
 * records and the hub's entries are separate state, so the tests change one and look at the other.
 */
#include "DispatchFakes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace model;
using fakes::AllTypes;
using fakes::Call;
using fakes::receiversOf;

namespace {

// Object 50 is always added as a char object, so callers should not pass 50 as an id.
std::unique_ptr<ObjectList> listWith(std::initializer_list<uint16_t> ids)
{
    auto list = std::make_unique<ObjectList>();
    for (uint16_t id : ids) {
        auto object = std::make_unique<ObjectT<int>>(id, 0);
        object->flags = ObjectFlag::readable | ObjectFlag::writeable;
        list->Add(std::move(object));
    }
    auto name = std::make_unique<ObjectT<char>>(50, 0);
    name->flags = ObjectFlag::readable | ObjectFlag::writeable;
    list->Add(std::move(name));
    return list;
}

class SubscriberTest : public testing::Test {
protected:
    void SetUp() override
    {
        deviceA = hub.AddObjectList(listWith({1, 2, 3}));
        deviceB = hub.AddObjectList(listWith({1, 2, 3}));
    }

    // Publishes to objects 1..3 of device and returns who was told.
    std::vector<std::string> publishAll(int device)
    {
        log.clear();
        for (uint16_t id : {1, 2, 3})
            hub.PublishValue<int>(device, Obj(id, 0), {id}, 0, nullptr);
        return receiversOf(log);
    }

    CDispatchBase hub;
    int32_t deviceA = 0;
    int32_t deviceB = 0;
    std::vector<Call> log;
};

TEST_F(SubscriberTest, RecordedSubscriptionsFollowHubAndDevice)
{
    AllTypes s("s", log);
    for (uint16_t id : {1, 2, 3})
        s.AddSubscription(deviceA, id, 0);
    EXPECT_TRUE(publishAll(deviceA).empty());
    EXPECT_EQ(s.SubscribeAll(), -1);
    EXPECT_EQ(s.UnsubscribeAll(), -1);

    s.SetDispatcher(&hub);
    EXPECT_EQ(publishAll(deviceA).size(), 3u);
    const std::string before = hub.Dump();
    s.SetDispatcher(&hub);
    EXPECT_EQ(hub.Dump(), before);

    // Leaving the hub removes its entries but keeps the subscriber's records, so attaching again
    // restores all three without new AddSubscription calls.
    s.SetDispatcher(nullptr);
    EXPECT_TRUE(publishAll(deviceA).empty());
    s.SetDispatcher(&hub);
    EXPECT_EQ(publishAll(deviceA).size(), 3u);

    s.SetDevice(deviceB);
    EXPECT_TRUE(publishAll(deviceA).empty());
    EXPECT_EQ(publishAll(deviceB).size(), 3u);
    for (const Subscription& subscription : s.GetSubscriptions())
        EXPECT_EQ(subscription.device, deviceB);
}

TEST_F(SubscriberTest, UnsubscribeRemovesOneRecord)
{
    AllTypes s("s", log);
    s.SetDispatcher(&hub);
    EXPECT_EQ(s.Unsubscribe(deviceA, 1, 0), 0);
    s.Subscribe(deviceA, 1, 0);
    s.Subscribe(deviceA, 1, 0);
    EXPECT_EQ(hub.FindSubscribers(deviceA, Obj(1, 0)).GetCount(), 1);
    // Two Subscribe calls left two records but one hub entry. One Unsubscribe drops that entry and
    // a single record, so publishing reaches nobody until SubscribeAll enters the record that
    // remains.
    s.Unsubscribe(deviceA, 1, 0);
    EXPECT_EQ(s.GetSubscriptions().size(), 1u);
    EXPECT_TRUE(publishAll(deviceA).empty());
    s.SubscribeAll();
    EXPECT_EQ(publishAll(deviceA).size(), 1u);
}

TEST_F(SubscriberTest, IdsAreTakenAs16Bits)
{
    AllTypes s("s", log);
    s.AddSubscription(deviceA, 0x10003, 0x20001);
    s.Subscribe(deviceA, 0x10002, 0);
    EXPECT_EQ(s.GetSubscriptions()[0].Address(), Obj(3, 1));
    EXPECT_EQ(s.GetSubscriptions()[1].Address(), Obj(2, 0));
}

TEST_F(SubscriberTest, DeviceWideReceiverGetsItsElementTypeOnly)
{
    fakes::Receiver<int> ints("ints", log);
    ints.SetDispatcher(&hub);
    // 0xFFFF for both id and sid covers the whole device, so one subscription hears objects 1, 2
    // and 3.
    ints.Subscribe(deviceA, 0xFFFF, 0xFFFF);
    hub.PublishValue<char>(deviceA, Obj(50, 0), {'a'}, 0, nullptr);
    EXPECT_EQ(publishAll(deviceA).size(), 3u);
}

TEST_F(SubscriberTest, PublishingAsSender)
{
    struct Case {
        bool asSender;
        int flags;
        std::vector<std::string> told;
    };
    // With flags 0 a sender is not told of its own value; SenderOnly turns this round and leaves
    // out the others.
    const Case cases[] = {
        {true, 0, {"other"}},
        {false, 0, {"owner", "other"}},
        {true, DispatchFlag::SenderOnly, {"owner"}},
    };
    AllTypes owner("owner", log), other("other", log);
    for (AllTypes* s : {&owner, &other}) {
        s->SetDispatcher(&hub);
        s->Subscribe(deviceA, 2, 0);
    }
    for (const Case& c : cases) {
        log.clear();
        CDispatchObject<int>& ints = owner;
        EXPECT_EQ(ints.NotifyI32s(deviceA, Obj(2, 0), {8}, c.flags, c.asSender), 0);
        EXPECT_EQ(receiversOf(log), c.told);
    }
    log.clear();
    CDispatchObject<char>& chars = owner;
    chars.NotifyChars(deviceA, Obj(50, 0), {'z'}, 0, true);
    CDispatchObject<float>& floats = owner;
    // The list has no object 51, yet the call returns 0. Nobody subscribed to 50 or 51, so the log
    // stays empty while the 'z' is still stored in its object.
    EXPECT_EQ(floats.NotifyFloats(deviceA, Obj(51, 0), {1.0f}, 0, true), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(hub.FindObjectList(deviceA)->FindObjectT<char>(Obj(50, 0).Key())->data[0], 'z');
}

TEST_F(SubscriberTest, LifetimesOfHubAndSubscriber)
{
    {
        AllTypes s("s", log);
        s.SetDispatcher(&hub);
        s.Subscribe(deviceA, 1, 0);
        EXPECT_EQ(hub.FindSubscriberEntries(deviceA, Obj(1, 0)).size(), 1u);
    }
    // Destroying the subscriber took its entry out of the hub, which would otherwise keep pointing
    // to a dead object.
    EXPECT_EQ(hub.FindSubscribers(deviceA, Obj(1, 0)).GetCount(), 0);

    AllTypes survivor("survivor", log);
    {
        CDispatchBase shortHub;
        survivor.SetDispatcher(&shortHub);
        survivor.Subscribe(1, 1, 0);
    }
    // A dying hub clears the pointer in its subscriber, so later calls fail with -1 instead of
    // reaching a destroyed hub.
    EXPECT_EQ(survivor.GetDispatcher(), nullptr);
    CDispatchObject<int>& ints = survivor;
    EXPECT_EQ(ints.NotifyI32s(1, Obj(1, 0), {1}, 0, true), -1);
    EXPECT_EQ(survivor.UnsubscribeAll(), -1);
}

TEST_F(SubscriberTest, DumpListsSubscriptions)
{
    AllTypes s("s", log);
    s.AddSubscription(-1, 0xFFFF, 0xFFFF);
    s.AddSubscription(7, 3, 2);
    // The device prints as unsigned, so -1 shows as 4294967295. The number after $ is sid * 65536
    // + id: 2 * 65536 + 3 = 131075.
    EXPECT_EQ(s.Dump(), "CDispatchObject0: \nhas subscribed: \n"
                        "Dev: 4294967295 Obj [65535/65535]($4294967295)\n"
                        "Dev: 7 Obj [3/2]($131075)\n");
}

} // namespace
