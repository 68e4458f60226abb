// Loads of a beam device: a "Reload" after its column or other values were changed from a second
// link (another controller, the front panel, a damaged memory), and the push of a planned system
// into it. The handler takes the values in and keeps the column the device holds:
// the counts as they are within the array's rules, beam 1's length, the placement and steering
// derived from them, each written at most once and only where the device holds another value;
// beam 2's length stays as the device holds it. A value no device holds derives nothing; a Reload
// writes nothing of its own but its load command.

#include "BeamOnSim.h"
#include "support/SecondLink.h"
#include "support/SimWrites.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <variant>

using namespace modeltests;
using testsupport::WriteCounts;

namespace {

const std::map<std::pair<int, int>, int> kLoadCommandOnly{{{1, 100}, 1}};

// The objects of a beam array: beam parameters (blocks 14 and 16), the array (15), the output
// delays (24) and gains (26) the steering writes, and the output sums (34).
bool IsArrayObject(int id) { return id == 14 || id == 15 || id == 16 || id == 24 || id == 26 || id == 34; }

void ExpectEachWrittenOnce(const sim::SimDevice& device, bool arrayOnly = false)
{
    for (const auto& [key, count] : WriteCounts(device)) {
        if (!arrayOnly || IsArrayObject(key.first)) {
            EXPECT_EQ(count, 1) << "(" << key.first << "," << key.second << ") written " << count << " times";
        }
    }
}

// The device holds a column of `total` elements with beams of `first` and `second` elements, beam 1
// as long as its count makes it, beam 2 `secondLength` long; the mirror shows what it holds, and
// the outputs of both beams are steered: beam 2's elements follow beam 1's, as far apart as its
// length and count make them (element i delayed i × secondLength / second × sin 30° / 340 m/s).
void ExpectColumn(BeamOnSim& on, const BeamFamily& family, int total, int first, int second, float secondLength)
{
    sim::SimDevice& device = *on.device;
    const int b = family.b;
    EXPECT_EQ(DeviceHeld<int>(device, 15, 21), total);
    EXPECT_EQ(DeviceHeld<int>(device, b, 16), first);
    EXPECT_EQ(DeviceHeld<int>(device, b, 26), second);
    EXPECT_FLOAT_EQ(DeviceHeld<float>(device, b, 17), float(first) * family.spacing);
    EXPECT_FLOAT_EQ(DeviceHeld<float>(device, b, 27), secondLength);
    for (const int sid : {16, 26})
        EXPECT_EQ(on.Value(b, sid), DeviceHeld<int>(device, b, sid)) << sid;
    for (const int sid : {17, 27})
        EXPECT_EQ(on.FloatValue(b, sid), DeviceHeld<float>(device, b, sid)) << sid;
    const float secondSpacing = second > 0 ? secondLength / float(second) : 0.0f;
    for (int k = 0; k < std::min(first + second, total); ++k) {
        if (k < first && !family.delays.empty()) {
            EXPECT_EQ(DeviceHeld<int>(device, 24, 14 + k), family.delays[size_t(k)]) << "delay of output " << k;
        } else if (!family.delays.empty()) {
            const int delay = int(float(k - first) * secondSpacing * 0.5f / 340.0f * float(family.rate));
            EXPECT_EQ(DeviceHeld<int>(device, 24, 14 + k), delay) << "delay of output " << k;
        }
        EXPECT_EQ(DeviceHeld<int>(device, 26, 10 * (k + 1)), kBeamLevel) << "gain of output " << k;
    }
}

class BeamLoadsTest : public ::testing::TestWithParam<BeamFamily> {
protected:
    // A handler connected to a device of the family whose column is consistent and loaded.
    std::unique_ptr<BeamOnSim> Connected(int host)
    {
        const std::string net = std::to_string(60 + GetParam().type);
        auto on = std::make_unique<BeamOnSim>(GetParam().type, "127.0." + net + "." + std::to_string(host));
        if (!on->device)
            return nullptr;
        on->PutColumn(GetParam());
        return on->ConnectAndLoad() ? std::move(on) : nullptr;
    }
};

TEST_P(BeamLoadsTest, AReloadAfterAChangeFromASecondLinkKeepsTheCountsTheDeviceHolds)
{
    const BeamFamily& family = GetParam();
    const int e = family.elements;
    // What the second link sets (total, beam 1, beam 2, and the beams' lengths as its counts make
    // them), and the column the device holds after the Reload.
    struct Change {
        const char* what;
        int total, first, second;
        int keptTotal, keptFirst, keptSecond;
    };
    const Change changes[] = {
        {"one beam shorter than the column", e, e - 4, 0, e, e - 4, 0},
        {"two beams of 4", e, 4, 4, e, 4, 4},
        {"a second beam beyond the rest", e, 4, e, e, 4, e - 4},
        {"a first beam leaving fewer than 4", e, e - 2, 0, e, e, 0},
        {"a smaller total", e - 4, e, 0, e - 4, e - 4, 0},
        {"a larger total", e + 4, e - 4, 0, e + 4, e - 4, 0},
    };
    const std::unique_ptr<BeamOnSim> on = Connected(1);
    ASSERT_NE(on, nullptr);
    sim::SimDevice& device = *on->device;
    // Consistent: the Reload reads, and writes nothing but its own command.
    ASSERT_TRUE(on->Reload());
    EXPECT_EQ(WriteCounts(device), kLoadCommandOnly) << "a consistent device";
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        testsupport::SecondLink other(device.Address(), device.Port());
        ASSERT_TRUE(other.IsConnected());
        other.WriteInt(15, 21, change.total);
        other.WriteInt(family.b, 16, change.first);
        other.WriteInt(family.b, 26, change.second);
        other.WriteFloat(family.b, 17, float(change.first) * family.spacing);
        other.WriteFloat(family.b, 27, float(change.second) * family.spacing);
        ASSERT_TRUE(other.Send());

        ASSERT_TRUE(on->Reload());
        ExpectEachWrittenOnce(device);
        ExpectColumn(*on, family, change.keptTotal, change.keptFirst, change.keptSecond,
                     float(change.second) * family.spacing);

        ASSERT_TRUE(on->Reload());
        EXPECT_EQ(WriteCounts(device), kLoadCommandOnly) << "the Reload after";
    }
}

// Values another controller sets (or a damaged memory holds) that the program must not write over
// or derive from: after a Reload the device still holds them, the handler shows them, and nothing
// is written but the load command; only a length no column has is written as its count makes it.
TEST_P(BeamLoadsTest, AReloadDerivesNothingFromValuesNoDeviceHoldsAndKeepsWhatAnotherControllerSet)
{
    const BeamFamily& family = GetParam();
    const uint16_t b = family.b;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        uint16_t id, sid;
        std::variant<int, float> value;
        bool lengthWritten = false; // the length is written as the count makes it
    };
    const Case cases[] = {
        {"an output fed from another channel", 34, 10, 513},
        {"a steering angle not a number", b, 12, nan},
        {"an infinite steering angle", b, 12, infinity},
        {"a width not a number", b, 13, nan},
        {"a level beyond any", b, 18, INT_MAX},
        {"a column angle not a number", 15, 14, nan},
        {"a column 2^31 mm up", 15, 12, INT_MAX},
        {"more elements than outputs", 15, 21, family.outputs + 4},
        {"a negative total", 15, 21, -1},
        {"a length of 1e30 m", b, 17, 1e30f, true},
    };
    const std::unique_ptr<BeamOnSim> on = Connected(20);
    ASSERT_NE(on, nullptr);
    sim::SimDevice& device = *on->device;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int heldInt = DeviceHeld<int>(device, c.id, c.sid);
        const float heldFloat = DeviceHeld<float>(device, c.id, c.sid);
        {
            testsupport::SecondLink other(device.Address(), device.Port());
            ASSERT_TRUE(other.IsConnected());
            if (const int* value = std::get_if<int>(&c.value))
                other.WriteInt(c.id, c.sid, *value);
            else
                other.WriteFloat(c.id, c.sid, std::get<float>(c.value));
            ASSERT_TRUE(other.Send());
        }

        ASSERT_TRUE(on->Reload());
        std::map<std::pair<int, int>, int> expected = kLoadCommandOnly;
        if (c.lengthWritten)
            expected[{b, c.sid}] = 1;
        EXPECT_EQ(WriteCounts(device), expected);
        if (c.lengthWritten) {
            EXPECT_FLOAT_EQ(DeviceHeld<float>(device, b, c.sid), float(family.elements) * family.spacing);
        } else if (const int* value = std::get_if<int>(&c.value)) {
            EXPECT_EQ(DeviceHeld<int>(device, c.id, c.sid), *value);
            if (c.id != 34) {
                EXPECT_EQ(on->Value(c.id, c.sid), *value) << "shown as the device holds it";
            }
        } else {
            const float written = std::get<float>(c.value);
            const float held = DeviceHeld<float>(device, c.id, c.sid);
            const float shown = on->FloatValue(c.id, c.sid);
            EXPECT_TRUE(std::isnan(written) ? std::isnan(held) && std::isnan(shown) : held == written && shown == written);
        }
        for (int k = 0; k < family.elements; ++k) {
            if (!family.delays.empty()) {
                EXPECT_EQ(DeviceHeld<int>(device, 24, 14 + k), family.delays[size_t(k)]) << "delay of output " << k;
            }
            EXPECT_EQ(DeviceHeld<int>(device, 26, 10 * (k + 1)), kBeamLevel) << "gain of output " << k;
        }

        // The value the device held comes back: nothing is left to derive from it.
        testsupport::SecondLink other(device.Address(), device.Port());
        ASSERT_TRUE(other.IsConnected());
        if (std::holds_alternative<int>(c.value))
            other.WriteInt(c.id, c.sid, heldInt);
        else
            other.WriteFloat(c.id, c.sid, heldFloat);
        ASSERT_TRUE(other.Send());
    }
    ASSERT_TRUE(on->Reload());
    EXPECT_EQ(WriteCounts(device), kLoadCommandOnly) << "the device holds its column again";
}

// A planned column of two beams (split and placed as its page does it, steered) pushed into the
// device by the merge of a system: every value of the array, planned or derived, reaches the
// device once, and a Reload afterwards finds nothing to write.
TEST_P(BeamLoadsTest, APlannedColumnPushedIntoTheDeviceIsWrittenOnceAndSteeredOnce)
{
    const BeamFamily& family = GetParam();
    const std::unique_ptr<BeamOnSim> on = Connected(9);
    ASSERT_NE(on, nullptr);
    sim::SimDevice& device = *on->device;
    std::unique_ptr<models::ModelHandler> planned = MakeDescribedHandler(family.type, on->hub, on->app, true);
    ASSERT_NE(planned, nullptr);
    const int plan = planned->GetDeviceKey();
    const uint16_t b = family.b;
    const int total = family.elements;
    const int first = total - 4;
    const float firstLength = float(first) * family.spacing;
    model::CDispatchBase& hub = on->hub;
    hub.PublishValue<int>(plan, model::Obj(15, 21), {total}, 0, nullptr);
    hub.PublishValue<int>(plan, model::Obj(15, 12), {2000}, 0, nullptr);
    hub.PublishValue<int>(plan, model::Obj(15, 13), {500}, 0, nullptr);
    hub.PublishValue<float>(plan, model::Obj(15, 14), {5.0f}, 0, nullptr);
    hub.PublishValue<float>(plan, model::Obj(b, 17), {firstLength}, 0, nullptr);
    hub.PublishValue<float>(plan, model::Obj(b, 27), {4.0f * family.spacing}, 0, nullptr);
    hub.PublishValue<int>(plan, model::Obj(b, 26), {4}, 0, nullptr);
    hub.PublishValue<int>(plan, model::Obj(b, 16), {first}, 0, nullptr);
    for (const uint16_t s : {0, 10}) {
        hub.PublishValue<float>(plan, model::Obj(b, uint16_t(12 + s)), {kBeamAngle}, 0, nullptr);
        hub.PublishValue<float>(plan, model::Obj(b, uint16_t(13 + s)), {kBeamWidth}, 0, nullptr);
        hub.PublishValue<int>(plan, model::Obj(b, uint16_t(18 + s)), {kBeamLevel}, 0, nullptr);
    }
    // The sections placed as the page places them: x, the first's middle and the second's lower
    // end above the column's lower end of 2 m, the column's angle offset.
    const std::map<int, float> sections{{10, 0.5f}, {11, 2.0f + 0.5f * firstLength}, {15, 5.0f},
                                        {20, 0.5f}, {21, 2.0f + firstLength},        {25, 5.0f}};
    for (const auto& [sid, value] : sections)
        hub.PublishValue<float>(plan, model::Obj(b, uint16_t(sid)), {value}, 0, nullptr);
    // Every output from its own channel, as the family has it.
    const std::vector<char> ownChannel{1, 1, 0, 0};
    for (int c = 0; c < models::TraitsOf(planned->GetFamily()).outputSumsOnLoaded; ++c)
        hub.PublishValue<char>(plan, model::Obj(34, uint16_t(10 + c)), ownChannel, 0, nullptr);

    device.ClearReceived();
    ASSERT_EQ(on->handler->MergeDevice(*planned), 0);
    ASSERT_TRUE(on->SettleLoad());
    ExpectEachWrittenOnce(device, true);
    ExpectColumn(*on, family, total, first, 4, 4.0f * family.spacing);
    for (const auto& [sid, value] : sections)
        EXPECT_FLOAT_EQ(DeviceHeld<float>(device, b, sid), value) << sid;

    ASSERT_TRUE(on->Reload());
    EXPECT_EQ(WriteCounts(device), kLoadCommandOnly) << "the Reload after";
}

INSTANTIATE_TEST_SUITE_P(Families, BeamLoadsTest, ::testing::ValuesIn(kBeamFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
