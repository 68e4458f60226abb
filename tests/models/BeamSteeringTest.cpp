// The beam models' steering and array geometry: a change of a beam parameter reaches the
// simulated device as output delays and gains; element counts the device reports are kept
// within the array.

#include "ConnectedModel.h"
#include "IOCP/AspFrame.h"
#include "device/SubscriberFakes.h"
#include "maths/BeamSteering.h"
#include "model/ObjectT.h"
#include "models/BeamArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

using namespace modeltests;
using model::Obj;

namespace {

// The int value the simulated device holds.
int DeviceInt(sim::SimDevice& device, int id, int sid)
{
    const auto held = device.Store().Read(id, sid);
    if (!held || held->value.size() < 4)
        return -99999;
    int value = 0;
    std::memcpy(&value, held->value.data(), 4);
    return value;
}

struct Beam {
    int total;
    int count1;
    int count2;
    float length;
    float angle;
    float width;
    int level;
    int offset;
};

// Sets the beam objects as the device page does, the steering angle of beam 1 last.
void SetBeam(ConnectedModel& on, int b, const Beam& beam)
{
    const int devid = on.Handler().GetDeviceKey();
    model::CDispatchBase& hub = on.hub;
    hub.PublishValue<int>(devid, Obj(15, 21), {beam.total}, 0, nullptr);
    hub.PublishValue<float>(devid, Obj(uint16_t(b), 17), {beam.length}, 0, nullptr);
    hub.PublishValue<float>(devid, Obj(uint16_t(b), 13), {beam.width}, 0, nullptr);
    hub.PublishValue<int>(devid, Obj(uint16_t(b), 18), {beam.level}, 0, nullptr);
    hub.PublishValue<int>(devid, Obj(uint16_t(b), 14), {beam.offset}, 0, nullptr);
    hub.PublishValue<int>(devid, Obj(uint16_t(b), 26), {beam.count2}, 0, nullptr);
    hub.PublishValue<int>(devid, Obj(uint16_t(b), 16), {beam.count1}, 0, nullptr);
    hub.PublishValue<float>(devid, Obj(uint16_t(b), 12), {beam.angle}, 0, nullptr);
}

TEST(BeamSteering, AngleChangeWritesTheDelaysAndGainsOfTheOutputs)
{
    struct Case {
        int type;
        int b;
        double rate;  // samples per second; 0: the model writes no delays
        float length; // 8 elements
    };
    for (const Case c : {Case{106, 14, 96000, 0.8f}, Case{115, 16, 48000, 0.86f}, Case{125, 14, 0, 0.86f}}) {
        SCOPED_TRACE(c.type);
        ConnectedModel on(c.type, "127.0.15." + std::to_string(c.type - 90));
        ASSERT_TRUE(on.ConnectAndLoad());
        SetBeam(on, c.b, {8, 8, 0, c.length, 30, 5, -60, 0});
        ASSERT_TRUE(on.Settle());
        const double spacing = c.length / 8.0;
        for (int i = 0; i < 8; ++i) {
            if (c.rate > 0) {
                EXPECT_EQ(DeviceInt(on.Device(), 24, 14 + i), int(i * spacing * 0.5 / 340 * c.rate)) << i;
            }
            // A width the column cannot taper for: every element at the level, -6.0 dB.
            EXPECT_EQ(DeviceInt(on.Device(), 26, 10 * (i + 1)), -60) << i;
        }
        if (c.type == 106) {
            EXPECT_EQ(DeviceInt(on.Device(), 24, 21), 98);
        }

        // The opposite angle delays the first element most.
        on.hub.PublishValue<float>(on.Handler().GetDeviceKey(), Obj(uint16_t(c.b), 12), {-30.0f}, 0, nullptr);
        ASSERT_TRUE(on.Settle());
        if (c.rate > 0) {
            EXPECT_EQ(DeviceInt(on.Device(), 24, 14), int(7 * spacing * 0.5 / 340 * c.rate));
            EXPECT_EQ(DeviceInt(on.Device(), 24, 21), 0);
        }
    }
}

TEST(BeamSteering, OffsetSilencesTheElementsItLeavesAndTheArrayTotalBoundsBeamTwo)
{
    {
        ConnectedModel on(106, "127.0.15.40");
        ASSERT_TRUE(on.ConnectAndLoad());
        SetBeam(on, 14, {8, 8, 0, 0.8f, 0, 20, 0, 50});
        ASSERT_TRUE(on.Settle());
        // The calculator's taper for the same beam: the elements it shifts out get the model's
        // floor of 0.032 (-29.8 dB), the others their gain in tenths of a dB.
        maths::BeamSteeringClass taper;
        taper.SetCount(8);
        taper.SetLength(0.8f);
        taper.SetSteeringAngle(0);
        taper.SetLevel(0);
        taper.SetWidthAngle(20);
        taper.SetOffset(50);
        std::vector<float> gains;
        taper.GetGainParam(gains);
        ASSERT_EQ(gains.size(), 8u);
        int floored = 0;
        for (int i = 0; i < 8; ++i) {
            const float g = gains[size_t(i)] > 0 ? gains[size_t(i)] : 0.032f;
            floored += gains[size_t(i)] > 0 ? 0 : 1;
            EXPECT_EQ(DeviceInt(on.Device(), 26, 10 * (i + 1)), std::clamp(int(200.0 * std::log10(double(g))), -1000, 150))
                << i;
        }
        EXPECT_EQ(DeviceInt(on.Device(), 26, 10), -298);
        EXPECT_EQ(DeviceInt(on.Device(), 26, 20), -298);
        EXPECT_GE(floored, 2);
        EXPECT_LT(floored, 8) << "the offset leaves elements sounding";
    }
    {
        // Ten elements, beams of 8 and 4: beam 2 gets outputs 8 and 9 only.
        ConnectedModel on(115, "127.0.15.41");
        ASSERT_TRUE(on.ConnectAndLoad());
        const int devid = on.Handler().GetDeviceKey();
        on.hub.PublishValue<int>(devid, Obj(16, 28), {-100}, 0, nullptr);
        on.hub.PublishValue<float>(devid, Obj(16, 27), {0.43f}, 0, nullptr);
        on.hub.PublishValue<float>(devid, Obj(16, 23), {5.0f}, 0, nullptr);
        SetBeam(on, 16, {10, 8, 4, 0.86f, 0, 5, 0, 0});
        ASSERT_TRUE(on.Settle());
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(on.Value(26, 10 * (k + 1)), 0) << k;
        EXPECT_EQ(on.Value(26, 90), -100);
        EXPECT_EQ(on.Value(26, 100), -100);
        EXPECT_NE(on.Value(26, 110), -100);
    }
}

TEST(BeamGeometry, ReportedCountsStayWithinTheArray)
{
    ConnectedModel on(106, "127.0.15.42");
    models::ModelHandler& handler = on.Handler();
    const auto floatValue = [&](int id, int sid) {
        float value = -1;
        handler.GetObjValueFloat(handler.GetDeviceKey(), id, sid, value);
        return value;
    };
    handler.OnReadI32(15, 21, {8});
    EXPECT_EQ(on.Value(15, 21), 8);
    struct Case {
        int sid;
        int answer;
        int beam1;
        int beam2;
        float length1;
        float length2;
    };
    // The column is split as its page splits it: beam 2 takes what beam 1 leaves, unless that is
    // fewer than 4 elements.
    const Case cases[] = {
        {16, 12, 8, 0, 0.8f, 0.0f}, // above the total: the whole array
        {16, 0, 8, 0, 0.8f, 0.0f},  // not positive: the whole array
        {16, 4, 4, 4, 0.4f, 0.4f},  // the rest goes to beam 2
        {26, 8, 4, 4, 0.4f, 0.4f},  // beam 2 is what beam 1 leaves, whatever the device says
        {26, 2, 4, 4, 0.4f, 0.4f},
        {16, 6, 8, 0, 0.8f, 0.0f},  // fewer than 4 left: the whole array
    };
    for (const Case& c : cases) {
        handler.OnReadI32(14, c.sid, {c.answer});
        EXPECT_EQ(on.Value(14, 16), c.beam1) << c.sid << " " << c.answer;
        EXPECT_EQ(on.Value(14, 26), c.beam2) << c.sid << " " << c.answer;
        EXPECT_FLOAT_EQ(floatValue(14, 17), c.length1) << c.sid << " " << c.answer;
        EXPECT_FLOAT_EQ(floatValue(14, 27), c.length2) << c.sid << " " << c.answer;
    }
    // A smaller total splits again: a first beam beyond it becomes the whole array.
    handler.OnReadI32(15, 21, {4});
    EXPECT_EQ(on.Value(14, 16), 4);
    EXPECT_EQ(on.Value(14, 26), 0);
}

// What the device reports of its column outside a load places the two sections in the beam
// parameters at once: x, the first section's middle and the second's lower end above the
// column's lower end, the angle offset; the second section's only while it has elements.
TEST(BeamGeometry, TheSectionsFollowTheColumnTheDeviceReports)
{
    ConnectedModel on(106, "127.0.15.43");
    models::ModelHandler& handler = on.Handler();
    const auto held = [&](int sid) {
        float value = -1;
        handler.GetObjValueFloat(handler.GetDeviceKey(), 14, sid, value);
        return value;
    };
    handler.OnReadI32(15, 21, {12});
    handler.OnReadI32(14, 16, {12}); // one section of 1.2 m
    struct Case {
        const char* report;
        std::function<void()> answer;
        float x, firstMiddle, angle, secondBottom; // secondBottom < 0: no second section placed
    };
    const Case cases[] = {
        {"lower end", [&] { handler.OnReadI32(15, 12, {2500}); }, 0.0f, 2.5f + 0.6f, 0.0f, -1},
        {"x", [&] { handler.OnReadI32(15, 13, {1500}); }, 1.5f, 2.5f + 0.6f, 0.0f, -1},
        {"angle offset", [&] { handler.OnReadFloat(15, 14, {5.0f}); }, 1.5f, 2.5f + 0.6f, 5.0f, -1},
        {"first section", [&] { handler.OnReadI32(14, 16, {8}); }, 1.5f, 2.5f + 0.4f, 5.0f, 2.5f + 0.8f},
        {"lower end again", [&] { handler.OnReadI32(15, 12, {4000}); }, 1.5f, 4.0f + 0.4f, 5.0f, 4.0f + 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        c.answer();
        EXPECT_FLOAT_EQ(held(10), c.x);
        EXPECT_FLOAT_EQ(held(11), c.firstMiddle);
        EXPECT_FLOAT_EQ(held(15), c.angle);
        if (c.secondBottom < 0) {
            EXPECT_FLOAT_EQ(held(21), 0.0f) << "no second section";
            continue;
        }
        EXPECT_FLOAT_EQ(held(20), c.x);
        EXPECT_FLOAT_EQ(held(21), c.secondBottom);
        EXPECT_FLOAT_EQ(held(25), c.angle);
    }
}

// The array a device holds when it connects is checked once all its values are in: counts and
// lengths that break the array's rules are written back corrected, each once; what keeps them is
// not written.
TEST(BeamGeometry, ALoadedArrayIsCheckedOnceAndOnlyWhatBreaksItsRulesIsWritten)
{
    struct Case {
        int total;
        int beam1;
        int beam2;
        float length1;
        int beam1After;
        int beam2After;
        float length1After;
    };
    const Case cases[] = {
        {12, 12, 0, 1.2f, 12, 0, 1.2f}, // within the rules
        {8, 12, 4, 1.2f, 8, 0, 0.8f},   // beam 1 above the total: the whole array
        {12, 8, 8, 0.8f, 8, 4, 0.8f},   // beam 2 limited to what beam 1 leaves
        {12, 8, 4, 1.2f, 8, 4, 0.8f},   // the length follows the count
        {12, 4, 4, 0.4f, 4, 8, 0.4f},   // beam 2 takes what beam 1 leaves, as the page splits it
        {12, 10, 0, 1.0f, 12, 0, 1.2f}, // fewer than 4 left: the whole array
    };
    int host = 50;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beam1 * 100 + c.beam2);
        ConnectedModel on(106, "127.0.15." + std::to_string(host++));
        sim::ObjectStore& store = on.Device().Store();
        store.Put(sim::SimObject::Ints(15, 21, {c.total}));
        store.Put(sim::SimObject::Ints(14, 16, {c.beam1}));
        store.Put(sim::SimObject::Ints(14, 26, {c.beam2}));
        store.Put(sim::SimObject::Floats(14, 17, {c.length1}));
        ASSERT_TRUE(on.ConnectAndLoad());
        ASSERT_TRUE(on.Settle()); // what the load's end wrote has arrived
        std::map<std::pair<int, int>, int> writes;
        for (const auto& [type, id, sid] : on.Received())
            if ((type & 7) == iocp::AspKindWrite && (id == 14 || id == 15))
                ++writes[{id, sid}];
        for (const auto& [key, count] : writes)
            EXPECT_EQ(count, 1) << key.first << "," << key.second;
        EXPECT_EQ(writes.count({15, 21}), 0u);
        EXPECT_EQ(writes.count({14, 16}), c.beam1After == c.beam1 ? 0u : 1u);
        EXPECT_EQ(writes.count({14, 26}), c.beam2After == c.beam2 ? 0u : 1u);
        EXPECT_EQ(writes.count({14, 17}), c.length1After == c.length1 ? 0u : 1u);
        EXPECT_EQ(DeviceInt(on.Device(), 14, 16), c.beam1After);
        EXPECT_EQ(DeviceInt(on.Device(), 14, 26), c.beam2After);
        EXPECT_EQ(on.Value(14, 16), c.beam1After);
        EXPECT_EQ(on.Value(14, 26), c.beam2After);
    }
}

// Element counts the device reports that no array has: a negative beam-1 count is no beam, so
// beam 2 starts at output 0; a count the steering refuses writes nothing and moves beam 2 no
// further than the last output of the largest array. No write leaves the array's outputs.
TEST(BeamGeometry, BeamCountsOutsideTheArrayKeepWritesOnItsOutputs)
{
    struct Case {
        int beam1;
        int firstOutputOfBeam2; // -1: beam 2 writes nothing
    };
    for (const Case c : {Case{-4, 0}, {INT_MIN, 0}, {0, 0}, {100, -1}, {INT_MAX, -1}}) {
        SCOPED_TRACE(c.beam1);
        models::BeamArray array(*models::TraitsOf(models::Family::KELO3JUV).beam);
        const auto ints = [&](int id, int sid) {
            if (id == 15 && sid == 21)
                return 8;
            if (id == 14 && sid == 16)
                return c.beam1;
            return id == 14 && sid == 26 ? 4 : 0;
        };
        const auto floats = [](int id, int sid) { return id == 14 && sid == 27 ? 0.4f : 0.0f; };
        std::vector<int> delayOutputs, gainOutputs;
        for (const models::BeamWrite& write : array.Steer(ints, floats)) {
            ASSERT_TRUE(write.id == 24 || write.id == 26) << write.id;
            if (write.id == 24)
                delayOutputs.push_back(write.sid - 14);
            else
                gainOutputs.push_back(write.sid / 10 - 1);
        }
        const std::vector<int> expected =
            c.firstOutputOfBeam2 < 0 ? std::vector<int>{} : std::vector<int>{0, 1, 2, 3};
        EXPECT_EQ(delayOutputs, expected);
        EXPECT_EQ(gainOutputs, expected);
    }
}

// A total the device reports builds the choice lists of both beams: never beyond the largest
// array, however large the answer, and none for a total below 4.
TEST(BeamGeometry, ReportedTotalsBoundTheCountChoices)
{
    fakes::FakeApp app{1};
    model::CDispatchBase hub;
    auto handler = MakeDescribedHandler(106, hub, app);
    fakes::FakeDropList beam1, beam2;
    for (auto [list, sid] : {std::pair{&beam1, 16}, {&beam2, 26}}) {
        list->SetDispatcher(&hub);
        list->Subscribe(handler->GetDeviceKey(), 14, sid);
    }
    const auto steps = [](int first, int last) {
        std::vector<int> out;
        for (int n = first; n <= last; n += 4)
            out.push_back(n);
        return out;
    };
    const auto keys = [](const fakes::FakeDropList& list) {
        std::vector<int> out;
        for (const auto& entry : list.entries)
            out.push_back(entry.first);
        return out;
    };
    struct Case {
        int total;
        std::vector<int> beam1;
        std::vector<int> beam2;
    };
    const Case cases[] = {
        {12, steps(4, 12), steps(0, 8)},
        {INT_MAX, steps(4, 64), steps(0, 64)},
        {1000, steps(4, 64), steps(0, 64)},
        {INT_MIN, {}, {}},
        {-3, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        handler->OnReadI32(15, 21, {c.total});
        app.gui.RunDue();
        EXPECT_EQ(keys(beam1), c.beam1);
        EXPECT_EQ(keys(beam2), c.beam2);
    }
}

} // namespace
