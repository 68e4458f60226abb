// The beam models' steering and array geometry: a change of a beam parameter reaches the
// simulated device as output delays and gains; element counts the device reports are kept
// within the array.

#include "ConnectedModel.h"
#include "IOCP/AspFrame.h"
#include "device/SubscriberFakes.h"
#include "model/ObjectT.h"
#include "models/BeamArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>

namespace beam_steering {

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
        // Eight elements 0.1 m apart for a width of 20 degrees at 1500 Hz: side lobes 20.4 dB down,
        // weights 0.559, 0.654, 0.872, 1, 1, 0.872, 0.654, 0.559; the offset of 50 % moves them two
        // elements up, and the two it leaves get the model's floor of 0.032 (-29.9 dB).
        const int expected[] = {-298, -298, -50, -36, -11, 0, 0, -11};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(DeviceInt(on.Device(), 26, 10 * (i + 1)), expected[i]) << i;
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
    handler.OnReadFloat(14, 27, {0.3f});
    EXPECT_EQ(on.Value(15, 21), 8);
    struct Case {
        int id;
        int sid;
        int answer;
        int beam1;
        int beam2;
        float length1;
    };
    // A first count reported on its own leaves the rest of the column to beam 2, and one above the
    // total or not positive becomes the total; beam 2 keeps what the device reports of it up to
    // that rest. Beam 1's length follows its count; beam 2's stays as the device holds it (0.3 m).
    // A total no device of 56 outputs holds derives nothing and is shown as the device holds it.
    const Case cases[] = {
        {14, 16, 12, 8, 0, 0.8f},       // above the total: the whole array
        {14, 16, 0, 8, 0, 0.8f},        // not positive: the whole array
        {14, 16, 4, 4, 4, 0.4f},        // the rest goes to beam 2
        {14, 26, 8, 4, 4, 0.4f},        // beam 2 at most what beam 1 leaves
        {14, 26, 2, 4, 2, 0.4f},        // beam 2 as the device holds it
        {14, 26, 0, 4, 0, 0.4f},        // one beam
        {14, 16, 6, 8, 0, 0.8f},        // fewer than 4 left: the whole array
        {14, 16, -1, 8, 0, 0.8f},       // not positive: the whole array
        {14, 16, 4, 4, 4, 0.4f},
        {14, 26, INT_MAX, 4, 4, 0.4f},  // beam 2 at most what beam 1 leaves
        {14, 26, 4, 4, 4, 0.4f},
        {15, 21, 4, 4, 0, 0.4f},        // a smaller total: beam 1 is the whole array
        {15, 21, 60, 4, 0, 0.4f},       // more elements than the 56 outputs: nothing derived
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.id << "," << c.sid << ") = " << c.answer);
        handler.OnReadI32(c.id, c.sid, {c.answer});
        EXPECT_EQ(on.Value(14, 16), c.beam1);
        EXPECT_EQ(on.Value(14, 26), c.beam2);
        EXPECT_FLOAT_EQ(floatValue(14, 17), c.length1);
        EXPECT_FLOAT_EQ(floatValue(14, 27), 0.3f);
    }
    EXPECT_EQ(on.Value(15, 21), 60) << "shown as the device holds it";
}

// What the device reports of its column outside a load places the two sections in the beam
// parameters at once: x, the first section's middle and the second's lower end above the
// column's lower end, the angle offset; the second section's only while it has elements. The
// column of 12 elements in one section it reports first is the one the handler holds already.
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
        {"lower end", [&] { handler.OnReadI32(15, 12, {3000}); }, 0.0f, 3.0f + 0.6f, 0.0f, -1},
        {"x", [&] { handler.OnReadI32(15, 13, {1500}); }, 1.5f, 3.0f + 0.6f, 0.0f, -1},
        {"angle offset", [&] { handler.OnReadFloat(15, 14, {5.0f}); }, 1.5f, 3.0f + 0.6f, 5.0f, -1},
        {"first section", [&] { handler.OnReadI32(14, 16, {8}); }, 1.5f, 3.0f + 0.4f, 5.0f, 3.0f + 0.8f},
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
        {12, 4, 4, 0.4f, 4, 4, 0.4f},   // two beams that leave elements unused
        {12, 8, 0, 0.8f, 8, 0, 0.8f},   // one beam shorter than the column
        {12, 6, 6, 0.6f, 6, 6, 0.6f},   // counts between the choices
        {12, 10, 0, 1.0f, 12, 0, 1.2f}, // fewer than 4 left: the whole array
        {12, 0, 4, 0.0f, 12, 0, 1.2f},  // beam 1 not positive: the whole array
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

// The outputs a column of two beams of 4 elements is steered on: beam 2 follows beam 1, a beam of
// no elements leaves its outputs to the next, and a count, a total or a parameter no device holds
// steers nothing that follows from it. No write goes beyond the outputs the device has.
TEST(BeamGeometry, OnlyValuesADeviceHoldsSteerItsOutputs)
{
    struct Case {
        const char* what;
        int beam1;
        int total;
        int outputs;
        bool beam1Angle; // false: the device holds no angle a beam takes
        std::vector<int> steered;
    };
    const Case cases[] = {
        {"two beams", 4, 8, 56, true, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"an element left over", 4, 9, 56, true, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"no beam 1", 0, 8, 56, true, {0, 1, 2, 3}},
        {"beam 1 without an angle", 4, 8, 56, false, {4, 5, 6, 7}},
        {"a negative beam 1", -4, 8, 56, true, {}},
        {"the lowest beam 1", INT_MIN, 8, 56, true, {}},
        {"beam 1 beyond the largest array", 100, 8, 56, true, {}},
        {"the highest beam 1", INT_MAX, 8, 56, true, {}},
        {"a total beyond the outputs", 4, 8, 6, true, {}},
        {"a negative total", 4, -1, 56, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        models::BeamArray array(*models::TraitsOf(models::Family::KELO3JUV).beam);
        const auto ints = [&](int id, int sid) -> std::optional<int> {
            if (id == 15 && sid == 21)
                return c.total;
            if (id == 14 && sid == 16)
                return c.beam1;
            return id == 14 && sid == 26 ? 4 : 0;
        };
        const auto floats = [&](int id, int sid) -> std::optional<float> {
            if (id == 14 && sid == 12 && !c.beam1Angle)
                return std::nullopt;
            return id == 14 && (sid == 17 || sid == 27) ? 0.4f : 0.0f;
        };
        std::vector<int> delayOutputs, gainOutputs;
        for (const models::BeamWrite& write : array.Steer(ints, floats, c.outputs)) {
            ASSERT_TRUE(write.id == 24 || write.id == 26) << write.id;
            if (write.id == 24)
                delayOutputs.push_back(write.sid - 14);
            else
                gainOutputs.push_back(write.sid / 10 - 1);
        }
        EXPECT_EQ(delayOutputs, c.steered);
        EXPECT_EQ(gainOutputs, c.steered);
    }
}

// The counts a column keeps of the two beam counts the device holds: beam 2 at most what beam 1
// leaves; beam 1 alone when it leaves fewer than 4 elements, is not positive or exceeds the total;
// nothing kept of a total no device of 48 outputs holds, nor of a negative beam 2 beside a beam 1
// that leaves room for it.
TEST(BeamGeometry, ColumnsKeepTheCountsTheDeviceHolds)
{
    struct Case {
        int total;
        int first;
        int second;
        std::optional<models::BeamCounts> kept;
    };
    using models::BeamCounts;
    const Case cases[] = {
        {12, 8, 0, BeamCounts{8, 0}},   {12, 4, 4, BeamCounts{4, 4}},   {12, 4, 8, BeamCounts{4, 8}},
        {12, 8, 8, BeamCounts{8, 4}},   {12, 6, 6, BeamCounts{6, 6}},   {12, 10, 0, BeamCounts{12, 0}},
        {12, 9, 3, BeamCounts{12, 0}},  {12, 12, 4, BeamCounts{12, 0}}, {8, 12, 4, BeamCounts{8, 0}},
        {12, 0, 4, BeamCounts{12, 0}},  {0, 4, 4, BeamCounts{0, 0}},    {48, 24, 64, BeamCounts{24, 24}},
        {52, 24, 24, std::nullopt},     {-1, 4, 4, std::nullopt},       {12, -1, 4, BeamCounts{12, 0}},
        {12, 65, 0, BeamCounts{12, 0}}, {12, INT_MAX, 0, BeamCounts{12, 0}},
        {12, INT_MIN, 4, BeamCounts{12, 0}},                            {12, 12, -1, BeamCounts{12, 0}},
        {12, 4, INT_MAX, BeamCounts{4, 8}},                             {12, 4, -1, std::nullopt},
        {12, 4, INT_MIN, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << ": " << c.first << " + " << c.second);
        const std::optional<BeamCounts> kept = models::BeamArray::KeepCounts(c.total, c.first, c.second, 48);
        ASSERT_EQ(kept.has_value(), c.kept.has_value());
        if (kept) {
            EXPECT_EQ(kept->first, c.kept->first);
            EXPECT_EQ(kept->second, c.kept->second);
        }
    }
}

// A total the device reports builds the choice lists of both beams, with the counts the device
// holds between the choices; a total beyond the outputs the device has (56) builds nothing.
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
    const auto keys = [](const fakes::FakeDropList& list) {
        std::vector<int> out;
        for (const auto& entry : list.entries)
            out.push_back(entry.first);
        return out;
    };
    struct Case {
        int id;
        int sid;
        int answer;
        std::vector<int> beam1;
        std::vector<int> beam2;
    };
    const std::vector<int> of12{4, 8, 12}, rest12{0, 4, 8};
    const Case cases[] = {
        {15, 21, 12, of12, rest12},
        {15, 21, INT_MAX, of12, rest12},
        {15, 21, 1000, of12, rest12},
        {15, 21, 60, of12, rest12},
        {15, 21, INT_MIN, of12, rest12},
        {15, 21, -3, of12, rest12},
        {15, 21, 16, {4, 8, 12, 16}, {0, 4, 8, 12}},
        {14, 16, 6, {4, 6, 8, 12, 16}, {0, 4, 8, 10, 12}}, // 6 elements, and the 10 they leave
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.id << "," << c.sid << ") = " << c.answer);
        handler->OnReadI32(c.id, c.sid, {c.answer});
        app.gui.RunDue();
        EXPECT_EQ(keys(beam1), c.beam1);
        EXPECT_EQ(keys(beam2), c.beam2);
    }
}

} // namespace

} // namespace beam_steering
