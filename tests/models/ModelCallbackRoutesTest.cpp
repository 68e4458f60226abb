// The object callback's own decodings on planned devices of the families: the speaker test
// words, the group slots handed to the group engine, and the level conversions.

#include "ModelSimSupport.h"
#include "device/SubscriberFakes.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using model::Obj;
using modeltests::MakeDescribedHandler;

struct RoutesFixture : ::testing::Test {
    std::unique_ptr<models::ModelHandler> Planned(int type)
    {
        auto handler = MakeDescribedHandler(type, hub, app, true);
        EXPECT_NE(handler, nullptr) << type;
        return handler;
    }
    // Every value published for the device from now on, by key: the last one.
    void Record(models::ModelHandler& handler)
    {
        recorder = std::make_unique<fakes::IntRecorder>();
        recorder->SetDispatcher(&hub);
        recorder->Subscribe(handler.GetDeviceKey(), 0xFFFF, 0xFFFF);
    }
    std::map<uint32_t, int> Seen() const
    {
        std::map<uint32_t, int> last;
        for (const fakes::Seen& seen : recorder->Values())
            last[seen.key] = seen.value;
        return last;
    }
    void Set(models::ModelHandler& handler, int id, int sid, std::vector<int> values)
    {
        hub.PublishValue<int>(handler.GetDeviceKey(), Obj(uint16_t(id), uint16_t(sid)), values, 0, nullptr);
    }

    fakes::FakeApp app{2};
    model::CDispatchBase hub;
    std::unique_ptr<fakes::IntRecorder> recorder;
};

// A word: bits 0-15 the result, 24-27 the state, 28-31 the active flag.
int Word(int active, int state, int result) { return (active << 28) | (state << 24) | result; }

TEST_F(RoutesFixture, SpeakerTestWordsShowStateAndResultPerChannel)
{
    const struct {
        int type;
        size_t count;   // the values the family's test object holds
        int channels;   // the channels it shows
    } rows[] = {{110, 4, 4}, {107, 8, 8}, {115, 16, 8}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        auto handler = Planned(row.type);
        Record(*handler);
        std::vector<int> words(row.count, Word(1, 2, 50));
        words[0] = Word(1, 10, 300);
        words[1] = Word(0, 10, 300); // not tested: no state
        Set(*handler, 21, 39, words);
        const auto seen = Seen();
        EXPECT_EQ(seen.at(Obj(60006, 100).Key()), 10);
        EXPECT_EQ(seen.at(Obj(60006, 200).Key()), 300);
        EXPECT_EQ(seen.at(Obj(60006, 101).Key()), 0);
        EXPECT_EQ(seen.at(Obj(60006, 201).Key()), 300);
        EXPECT_EQ(seen.at(Obj(60006, uint16_t(100 + row.channels - 1)).Key()), 2);
        EXPECT_EQ(seen.count(Obj(60006, uint16_t(100 + row.channels)).Key()), 0u);
    }
}

TEST_F(RoutesFixture, GroupSlotsOfTheFamilysChannelsReachTheGroupEngine)
{
    const struct {
        int type;
        int id, sid;
        Obj effective; // what the engine publishes, or none
    } rows[] = {
        {110, 100, 12, Obj(20, 10)},  // Kelo12, slot 1's gain of channel 0
        {110, 100, 16, Obj()},        // sub-id modulo 10 above 5
        {110, 101, 12, Obj()},        // Kelo12 has channel 0 only
        {112, 101, 22, Obj(22, 11)},  // Kelo24, slot 2's mute of channel 1
        {112, 102, 12, Obj()},        // Kelo24 has channels 0 and 1
        {120, 103, 32, Obj(24, 13)},  // Kelo44, slot 3's delay of channel 3
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.type) + " (" + std::to_string(row.id) + "," + std::to_string(row.sid) + ")");
        auto handler = Planned(row.type);
        Record(*handler);
        Set(*handler, row.id, row.sid, {1});
        const auto seen = Seen();
        for (Obj effective : {Obj(20, 10), Obj(22, 11), Obj(24, 13)}) {
            const bool expected = effective == row.effective;
            EXPECT_EQ(seen.count(effective.Key()) != 0, expected) << effective.id << "," << effective.sid;
        }
    }
}

TEST_F(RoutesFixture, LevelObjectsAreConvertedForTheFamiliesThatHaveThem)
{
    auto handler = Planned(120);
    Set(*handler, 8, 21, {10});
    Set(*handler, 8, 24, {260});
    Record(*handler);
    Set(*handler, 28, 10, {-100}); // a limiter threshold in device units
    const auto seen = Seen();
    EXPECT_EQ(seen.at(Obj(61034, 11).Key()), -100 + 10 + 260);
    EXPECT_EQ(seen.at(Obj(28, 19).Key()), -100 + 10 + 260);
    EXPECT_EQ(seen.count(Obj(61034, 12).Key()), 1u) << "the voltage follows";
}

} // namespace
