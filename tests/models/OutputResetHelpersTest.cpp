/*
 * Checks which objects a reset of output channels puts back to their defaults, and in which order.
 * A wide list of ints with value 7 and default 0 sits on a hub with a recorder subscribed to all
 * of it, so each reset object is reported and so is one that should have been left alone. The
 * first tests call OutputResetHelpers directly; the later ones go through ChannelResets, which
 * picks the keys from the model family, the request kind and the channel.
 */
#include "ModelTestLists.h"
#include "device/SubscriberFakes.h"
#include "model/CDispatchBase.h"
#include "models/OutputResetHelpers.h"

#include <gtest/gtest.h>

#include <functional>

namespace output_reset_helpers {

using namespace models;
using model::Obj;

namespace {

// Both ends are included: Range(81, 10, 49) gives 40 keys.
KeyList Range(int id, int first, int last)
{
    KeyList keys;
    for (int s = first; s <= last; ++s)
        keys.push_back(Obj(uint16_t(id), uint16_t(s)));
    return keys;
}

// Keeps the order of the parts and removes no duplicates, since the tests compare sequences and
// not sets.
KeyList Join(std::initializer_list<KeyList> parts)
{
    KeyList all;
    for (const KeyList& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<uint32_t> KeysOf(const KeyList& keys)
{
    std::vector<uint32_t> out;
    for (const Obj key : keys)
        out.push_back(key.Key());
    return out;
}

struct ResetFixture : ::testing::Test {
    void SetUp() override
    {
        // The list is built anew for each test, so resets made by one test do not carry over.
        device = hub.AddObjectList(std::make_unique<model::ObjectList>(modeltests::WideList()));
        seen.SetDispatcher(&hub);
        seen.Subscribe(device, model::kAllObjects.id, model::kAllObjects.sid);
    }
    // The keys told to subscribers while run ran, each after its value became the default.
    std::vector<uint32_t> Touched(const std::function<void()>& run)
    {
        // The recorder keeps all it has seen, so the position before the run marks where this
        // run's values begin. This lets one test call Touched several times.
        const size_t before = seen.Values().size();
        run();
        std::vector<uint32_t> keys;
        const auto values = seen.Values();
        for (size_t k = before; k < values.size(); ++k) {
            EXPECT_EQ(values[k].value, 0);
            // The value goes out as a plain change, with no flag bits set.
            EXPECT_EQ(values[k].flags, 0);
            keys.push_back(values[k].key);
        }
        return keys;
    }

    // Declared before the recorder, so the hub is destroyed after the recorder that points to it.
    model::CDispatchBase hub;
    int device = 0;
    fakes::IntRecorder seen;
};

} // namespace

TEST_F(ResetFixture, ChannelResetTouchesExactlyItsBlocksInOrder)
{
    // The keys of output 1 written out by number. The equaliser, crossover and dynamic EQ use one
    // id per output (80, 60 and 90 plus the channel), whereas the limiters and single objects
    // share an id and step through sub-ids, such as (24, 14 + channel).
    const KeyList channel1 = Join({Range(81, 10, 49),
                                   {Obj(61, 11), Obj(61, 15), Obj(61, 10), Obj(61, 14)},
                                   {Obj(28, 20), Obj(28, 22), Obj(28, 23), Obj(28, 100), Obj(28, 102), Obj(28, 103)},
                                   Range(91, 1, 7), Range(91, 9, 17),
                                   {Obj(24, 15), Obj(26, 20), Obj(26, 21), Obj(22, 15), Obj(34, 11), Obj(6, 11)}});
    const OutputResetHelpers kelo(&hub, device, 28);
    EXPECT_EQ(Touched([&] { kelo.ResetOutputChannel(1); }), KeysOf(channel1));
    // Sub-id 8 lies in the middle of the dynamic EQ block but is not part of it, so it must still
    // hold the list's 7.
    EXPECT_EQ(hub.FindObjectList(device)->FindObjectT<int>(Obj(91, 8).Key())->data[0], 7);

    // The blocks one by one, and the limiters of the other limiter object.
    EXPECT_EQ(Touched([&] { kelo.ResetOutputEq(1); }), KeysOf(Range(81, 10, 49)));
    // These objects are already at their default from the full channel reset above, yet
    // subscribers must be told again: a reset publishes whether or not the value changes.
    EXPECT_EQ(Touched([&] { kelo.ResetOutputXover(1); }), KeysOf({Obj(61, 11), Obj(61, 15), Obj(61, 10), Obj(61, 14)}));
    EXPECT_EQ(Touched([&] { kelo.ResetOutputDynEq(1); }), KeysOf(Join({Range(91, 1, 7), Range(91, 9, 17)})));
    const OutputResetHelpers juv(&hub, device, 29);
    EXPECT_EQ(Touched([&] { juv.ResetOutputLimiters(1); }),
              KeysOf({Obj(29, 20), Obj(29, 22), Obj(29, 23), Obj(29, 100), Obj(29, 102), Obj(29, 103)}));
}

TEST_F(ResetFixture, ChannelsBeyondABlocksRoomLeaveOtherBlocksAlone)
{
    // Output 10 of a sixteen-output model: its strided equaliser, crossover and dynamic EQ ids
    // would be output 0's dynamic EQ, input 0's FIR and input 0's gain; its limiters (room 8)
    // would be output 2's peak limiter. Only the channel's own single objects are reset.
    const OutputResetHelpers morra(&hub, device, 29);
    EXPECT_EQ(Touched([&] { morra.ResetOutputChannel(10); }),
              KeysOf({Obj(24, 24), Obj(26, 110), Obj(26, 111), Obj(22, 24), Obj(34, 20), Obj(6, 20)}));
    // The limiters have room for channels 0 to 7. Channel 8 would start at sub-id 10 + 8 * 10 = 90
    // with its first limiter and at 90 + 80 = 170 with its peak limiter, so it must reset nothing,
    // while 7 still gives its six keys.
    EXPECT_TRUE(Touched([&] { morra.ResetOutputLimiters(8); }).empty());
    EXPECT_EQ(Touched([&] { morra.ResetOutputLimiters(7); }).size(), 6u);
}

// Result and keys are checked together, because a request that resets nothing can either succeed
// with 0 (kinds 0 and 3, or kind 4 on RWB) or be refused with -1 (kinds 5, 7 and 12). Kind 1
// ignores the single channel and covers all outputs, here both of Kelo12.
TEST_F(ResetFixture, RequestKinds)
{
    struct Case {
        ModelFamily family;
        int rwbOutputs;
        int kind;
        int channel;
        int result;
        KeyList keys;
    };
    // The key functions supply the expected lists here; the channel test above spells such keys
    // out by number.
    const KeyList kelo12Out0 = OutputChannelKeys(28, 0);
    const KeyList kelo12Out1 = OutputChannelKeys(28, 1);
    const Case cases[] = {
        {ModelFamily::Kelo12, 0, 0, 1, 0, {}},
        {ModelFamily::Kelo12, 0, 3, 1, 0, {}},
        {ModelFamily::Kelo12, 0, 7, 1, -1, {}},
        {ModelFamily::Kelo12, 0, 5, 1, -1, {}},
        {ModelFamily::Kelo12, 0, 12, 1, -1, {}},
        {ModelFamily::Kelo12, 0, 1, 0, 0, Join({kelo12Out0, kelo12Out1})},
        {ModelFamily::Kelo44, 0, 2, 3, 0, OutputChannelKeys(28, 3)},
        {ModelFamily::KELO88, 0, 9, 2, 0, OutputLimiterKeys(29, 2)},
        {ModelFamily::Z6, 0, 4, 5, 0, OutputXoverKeys(5)},
        {ModelFamily::VORQ, 0, 10, 4, 0, Range(84, 10, 49)},
        {ModelFamily::Kelo2S, 0, 11, 1, 0, Range(51, 10, 69)},
        // RWB resets the objects its own table gives the output.
        {ModelFamily::RWB, 6, 4, 1, 0, {}},
        {ModelFamily::RWB, 6, 10, 1, 0, Range(86, 10, 25)},
        {ModelFamily::RWB, 6, 9, 1, 0, Range(37, 10, 17)},
        {ModelFamily::RWB, 6, 11, 2, 0, Range(52, 10, 25)},
        {ModelFamily::RWB, 6, 2, 1, 0, Join({Range(86, 10, 25), Range(37, 10, 17), {Obj(24, 101), Obj(26, 11), Obj(22, 41)}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ClassName(c.family)) + " kind " + std::to_string(c.kind));
        const ChannelResets resets(c.family, c.rwbOutputs);
        // Neither 0 nor -1, so the result has to come from the request itself.
        int result = 99;
        EXPECT_EQ(Touched([&] { result = resets.Request(&hub, device, c.kind, c.channel); }), KeysOf(c.keys));
        EXPECT_EQ(result, c.result);
    }
}

// Kind 1 must end with the last output's own keys and must not run one output too far. For RWB the
// number of outputs comes from the constructor argument, 6 or 12, and not from the family.
TEST_F(ResetFixture, AllOutputsFollowTheFamily)
{
    struct Case {
        ModelFamily family;
        int rwbOutputs;
        int outputs;
    };
    const Case cases[] = {{ModelFamily::Kelo12, 0, 2}, {ModelFamily::KELO3, 0, 4},   {ModelFamily::Z6, 0, 8},
                          {ModelFamily::KELO3JUV, 0, 8}, {ModelFamily::Morra, 0, 16}, {ModelFamily::RWB, 12, 12},
                          {ModelFamily::RWB, 6, 6}};
    for (const Case& c : cases) {
        const ChannelResets resets(c.family, c.rwbOutputs);
        const auto keys = resets.KeysFor(1, 0).value_or(KeyList{});
        // The last output reset is the last one asked for, and the next one is not.
        const KeyList last = resets.KeysFor(2, c.outputs - 1).value_or(KeyList{});
        // Guards the iterator arithmetic below: stepping back by more keys than there are would
        // leave the list.
        ASSERT_GE(keys.size(), last.size());
        EXPECT_TRUE(std::equal(last.begin(), last.end(), keys.end() - std::ptrdiff_t(last.size())))
            << ClassName(c.family);
        const KeyList beyond = resets.KeysFor(2, c.outputs).value_or(KeyList{});
        // std::search reports an empty pattern as found at the start, so this check also relies on
        // the channel past the last one still having keys of its own.
        EXPECT_EQ(std::search(keys.begin(), keys.end(), beyond.begin(), beyond.end()), keys.end())
            << ClassName(c.family);
    }
}

} // namespace output_reset_helpers
