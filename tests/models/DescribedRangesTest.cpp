// What the handlers derive from the shipped descriptions stays within the described ranges: a
// device of each family that holds its description's values is loaded, and the beam arrays are
// steered across their whole settings, and every value of the program's mirror and of the device
// lies between its object's minimum and maximum; every element of an array gets its gain.

#include "ConnectedModel.h"
#include "model/ObjectT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace described_ranges {

using namespace modeltests;
using model::Obj;

namespace {

// The device holds its description's values (the fixture's device differs from them on purpose).
void HoldDescribedValues(ConnectedModel& on, int type)
{
    for (const model::ObjectO& object : *DescribedType(type))
        if (const auto* ints = dynamic_cast<const model::ObjectT<int>*>(&object); ints && object.id < 1000)
            on.Device().Store().Put(sim::SimObject::Ints(object.id, object.sid, ints->data));
}

template <typename T>
bool Within(const model::ObjectT<T>& object, T value)
{
    return !(value < object.min) && !(object.max < value);
}

// The mirror's objects whose values lie outside their range, as text (empty: none).
std::string OutOfRange(ConnectedModel& on)
{
    std::ostringstream found;
    const auto list = on.hub.FindObjectList(on.Handler().GetDeviceKey());
    if (!list)
        return "no mirror";
    const auto check = [&found](const auto& object) {
        for (size_t i = 0; i < object.data.size(); ++i)
            if (!Within(object, object.data[i]))
                found << " (" << object.id << "," << object.sid << ")[" << i << "]=" << object.data[i] << " outside "
                      << object.min << ".." << object.max;
    };
    for (const model::ObjectO& object : *list) {
        if (const auto* ints = dynamic_cast<const model::ObjectT<int>*>(&object))
            check(*ints);
        else if (const auto* floats = dynamic_cast<const model::ObjectT<float>*>(&object))
            check(*floats);
    }
    return found.str();
}

TEST(DescribedRangesTest, ALoadedDeviceOfEveryFamilyMirrorsValuesWithinTheirRanges)
{
    // One product of each family, NV-P12 first (its limiter thresholds left their range).
    const int types[] = {110, 120, 114, 99, 106, 107, 124, 101, 115, 125, 116, 119};
    int address = 60;
    for (const int type : types) {
        SCOPED_TRACE(type);
        ConnectedModel on(type, "127.0.15." + std::to_string(address++));
        HoldDescribedValues(on, type);
        ASSERT_TRUE(on.ConnectAndLoad());
        ASSERT_TRUE(on.Settle());
        EXPECT_EQ(OutOfRange(on), "");
    }
}

int DeviceInt(sim::SimDevice& device, int id, int sid)
{
    const auto held = device.Store().Read(uint16_t(id), uint16_t(sid));
    if (!held || held->value.size() < 4)
        return INT32_MIN;
    int value = 0;
    std::memcpy(&value, held->value.data(), 4);
    return value;
}

TEST(DescribedRangesTest, SteeringEveryElementOfAnArrayStaysWithinTheGainRange)
{
    struct Case {
        int type;
        int b; // beam object id
    };
    int address = 80;
    for (const Case c : {Case{106, 14}, Case{115, 16}, Case{125, 14}}) {
        SCOPED_TRACE(c.type);
        ConnectedModel on(c.type, "127.0.15." + std::to_string(address++));
        HoldDescribedValues(on, c.type);
        ASSERT_TRUE(on.ConnectAndLoad());
        const int devid = on.Handler().GetDeviceKey();
        // At delivery beam 1 takes every element of the array.
        const int elements = on.Value(15, 21);
        ASSERT_GT(elements, 0);
        ASSERT_EQ(on.Value(c.b, 16), elements);
        // The widest and narrowest beam the elements form, at the lowest and highest level.
        const auto* width = dynamic_cast<const model::ObjectT<float>*>(
            on.hub.FindObjectList(devid)->FindObject(Obj(uint16_t(c.b), 13).Key()));
        ASSERT_NE(width, nullptr);
        const auto* level = dynamic_cast<const model::ObjectT<int>*>(
            on.hub.FindObjectList(devid)->FindObject(Obj(uint16_t(c.b), 18).Key()));
        ASSERT_NE(level, nullptr);
        const std::pair<float, int> settings[] = {
            {width->max, level->min}, {width->max, level->max}, {width->min, level->min}, {width->min, level->max}};
        for (const auto& [angle, tenths] : settings) {
            SCOPED_TRACE(angle);
            SCOPED_TRACE(tenths);
            on.hub.PublishValue<float>(devid, Obj(uint16_t(c.b), 13), {angle}, 0, nullptr);
            on.hub.PublishValue<int>(devid, Obj(uint16_t(c.b), 18), {tenths}, 0, nullptr);
            ASSERT_TRUE(on.Settle());
            EXPECT_EQ(OutOfRange(on), "");
            for (int k = 0; k < elements; ++k) {
                const auto* gain = dynamic_cast<const model::ObjectT<int>*>(
                    on.hub.FindObjectList(devid)->FindObject(Obj(26, uint16_t(10 * k + 10)).Key()));
                ASSERT_NE(gain, nullptr) << "element " << k + 1 << " has no gain object";
                const int held = DeviceInt(on.Device(), 26, 10 * k + 10);
                EXPECT_EQ(held, gain->data.front()) << "element " << k + 1;
                EXPECT_TRUE(Within(*gain, held)) << "element " << k + 1 << ": " << held;
            }
        }
    }
}

} // namespace

} // namespace described_ranges
