// Every shipped description against its own ranges: each object's default, initial value and
// values lie between its minimum and maximum, and so does every value a simulated device of each
// described type holds when it starts (the description's values and what the device model adds).

#include "IOCP/AspFrame.h"
#include "model/DescriptionFiles.h"
#include "model/DeviceObjectMap.h"
#include "model/ObjectT.h"
#include "sim/DescriptionObjects.h"
#include "sim/DeviceModel.h"
#include "sim/SimDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// A failed read or parse is recorded with EXPECT, because ASSERT cannot be used in a function that
// returns a value. The caller therefore gets a map even then and has to guard against an empty one
// itself.
model::DeviceObjectMap ReadShipped(const std::string& name)
{
    model::DeviceObjectMap map;
    std::string bytes, error;
    EXPECT_TRUE(model::ReadFileBytes(SONVARD_SOURCE_DIR "/data/" + name, bytes)) << name;
    EXPECT_EQ(model::ReadDescriptionMap(map, std::move(bytes), "", name, error), 0) << name << ": " << error;
    return map;
}

// Both ends belong to the range: with 0..10 the value 10 passes, while 11 fails because 10 < 11.
template <typename T>
bool Within(const model::ObjectT<T>& object, T value)
{
    // NaN compares false with everything, so both negated comparisons below would let it through;
    // it has to be turned away first.
    if constexpr (std::is_same_v<T, float>) {
        if (std::isnan(value))
            return false;
    }
    return !(value < object.min) && !(object.max < value);
}

std::string Where(const model::ObjectList& list, const model::ObjectO& object)
{
    std::ostringstream text;
    text << list.name << " (type " << list.type << ") object (" << object.id << "," << object.sid << ") \""
         << object.name << "\"";
    return text.str();
}

// The numeric objects' bounds; text objects carry no range of their own.
template <typename T>
void ExpectDescribedValuesWithin(const model::ObjectList& list, const model::ObjectT<T>& object)
{
    const std::string where = Where(list, object);
    // Checked first, because with the bounds crossed no value can lie within them and the failures
    // that follow are only consequences.
    EXPECT_FALSE(object.max < object.min) << where << ": minimum above maximum";
    EXPECT_TRUE(Within(object, object.def)) << where << ": default " << object.def << " outside " << object.min
                                            << ".." << object.max;
    EXPECT_TRUE(Within(object, object.init)) << where << ": initial " << object.init << " outside " << object.min
                                             << ".." << object.max;
    // An object without values passes here; its default and initial value have been checked
    // already.
    for (size_t i = 0; i < object.data.size(); ++i)
        EXPECT_TRUE(Within(object, object.data[i]))
            << where << ": value " << i << " = " << object.data[i] << " outside " << object.min << ".." << object.max;
}

TEST(DescriptionRangesTest, EveryDescribedDefaultAndValueLiesWithinItsObjectsRange)
{
    for (const char* file : {"dspobj.xml", "virtobj.xml", "groupobj.xml"}) {
        SCOPED_TRACE(file);
        const model::DeviceObjectMap map = ReadShipped(file);
        // Without this an empty map would run the loops zero times and the test would pass having
        // checked nothing.
        ASSERT_GT(map.GetCount(), 0);
        for (int i = 0; i < map.GetCount(); ++i)
            for (const model::ObjectO& object : map[i]) {
                // The list holds base objects, so the cast finds the value type. Objects that are
                // neither int nor float are passed over.
                if (const auto* ints = dynamic_cast<const model::ObjectT<int>*>(&object))
                    ExpectDescribedValuesWithin(map[i], *ints);
                else if (const auto* floats = dynamic_cast<const model::ObjectT<float>*>(&object))
                    ExpectDescribedValuesWithin(map[i], *floats);
            }
    }
}

// The device holds raw bytes, so the element count comes from their length: 8 bytes give two ints
// or two floats. The bytes are copied rather than cast, which keeps alignment out of the question,
// and an empty value skips the copy.
template <typename T>
void ExpectHeldValuesWithin(const model::ObjectList& list, const model::ObjectT<T>& object, const sim::SimObject& held)
{
    std::vector<T> values(held.value.size() / sizeof(T));
    if (!values.empty())
        std::memcpy(values.data(), held.value.data(), values.size() * sizeof(T));
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_TRUE(Within(object, values[i])) << Where(list, object) << ": the device holds " << values[i]
                                               << " at " << i << ", outside " << object.min << ".." << object.max;
}

TEST(DescriptionRangesTest, EverySimulatedDeviceStartsWithValuesWithinTheDescribedRanges)
{
    const model::DeviceObjectMap map = ReadShipped("dspobj.xml");
    // The same description is loaded twice: the map supplies the bounds, and this one supplies the
    // objects the device is built from.
    sim::DescriptionObjects description;
    std::string error;
    ASSERT_TRUE(description.Load(SONVARD_SOURCE_DIR "/data/dspobj.xml", error)) << error;
    for (int i = 0; i < map.GetCount(); ++i) {
        const model::ObjectList& list = map[i];
        sim::SimDevice device("127.0.7.1", list.type, description);
        // Building the model is enough to put its own objects and values into the store; nothing
        // is started or connected. It works without a daisy chain here, hence the null bus.
        sim::DeviceModel deviceModel(device, {list.name, {}, {}}, nullptr);
        for (const sim::SimObject& held : device.Store().All()) {
            const model::ObjectO* object = list.FindObject(model::Obj(held.id, held.sid).Key());
            if (!object)
                continue; // the device's own control objects, which no description lists
            // The described type and the held element type must agree before the bytes are read as
            // numbers. An object the device holds in another form than described is skipped, since
            // its bytes would give meaningless values.
            if (const auto* ints = dynamic_cast<const model::ObjectT<int>*>(object);
                ints && held.elementType == iocp::AspElementInt32)
                ExpectHeldValuesWithin(list, *ints, held);
            else if (const auto* floats = dynamic_cast<const model::ObjectT<float>*>(object);
                     floats && held.elementType == iocp::AspElementFloat)
                ExpectHeldValuesWithin(list, *floats, held);
        }
    }
}

} // namespace
