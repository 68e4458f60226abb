// The live status blocks of every family, as the shipped description lists them and the
// simulator serves them, against the handlers' own decoding: each block must have the element
// type and a length that the family's handler decodes in full.
#include "IOCP/AspFrame.h"
#include "models/LiveStatusDecoder.h"
#include "sim/DescriptionObjects.h"
#include "sim/DeviceModel.h"
#include "sim/SimDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using models::ModelFamily;

template <typename T>
std::vector<T> ValuesOf(sim::SimDevice& device, int id, int sid)
{
    const auto object = device.Store().Read(std::uint16_t(id), std::uint16_t(sid));
    std::vector<T> values(object ? object->value.size() / sizeof(T) : 0);
    if (!values.empty())
        std::memcpy(values.data(), object->value.data(), values.size() * sizeof(T));
    return values;
}

TEST(FamilyLayoutTest, EveryFamilysLiveStatusDecodesInFullInItsHandler)
{
    struct Row {
        int type;
        const char* typeName;
        ModelFamily family;
        int inputs, outputs;   // RWB's decoder follows them
        int convertedObjects;  // what (48, 101) gives: 0 where the family does not decode it
    };
    const Row rows[] = {
        {110, "", ModelFamily::Kelo12, 0, 0, 3},       {120, "", ModelFamily::Kelo44, 0, 0, 8},
        {114, "", ModelFamily::Kelo24, 0, 0, 6},       {99, "", ModelFamily::Kelo2S, 0, 0, 6},
        {106, "", ModelFamily::KELO3JUV, 0, 0, 0},     {107, "", ModelFamily::KELO3, 0, 0, 16},
        {124, "", ModelFamily::KELO88, 0, 0, 12},      {101, "", ModelFamily::Z6, 0, 0, 12},
        {115, "", ModelFamily::Morra, 0, 0, 0},        {125, "", ModelFamily::VORQ, 0, 0, 0},
        {116, "RWB200", ModelFamily::RWB, 24, 12, 0},  {119, "RWB100", ModelFamily::RWB, 12, 6, 0},
    };
    sim::DescriptionObjects description;
    std::string error;
    ASSERT_TRUE(description.Load(SONVARD_SOURCE_DIR "/data/dspobj.xml", error)) << error;
    for (const Row& row : rows) {
        const models::LiveStatusDecoder decoder(row.family, row.inputs, row.outputs);
        // The description itself, which the program's mirror of the device follows.
        const auto described = description.ObjectsOf(row.type);
        const auto live = std::find_if(described.begin(), described.end(),
                                       [](const sim::SimObject& o) { return o.id == 48 && o.sid == 100; });
        ASSERT_NE(live, described.end()) << row.type;
        EXPECT_EQ(live->elementType, iocp::AspElementInt32) << row.type;
        const std::size_t describedCount = live->value.size() / 4;
        EXPECT_EQ(decoder.DecodeInts(100, std::vector<int>(describedCount)).size(), describedCount) << row.type;

        sim::SimDevice device("127.0.7.1", row.type, description);
        sim::DeviceModel model(device, {row.typeName, {}, {}}, nullptr);
        const auto values = ValuesOf<int>(device, 48, 100);
        EXPECT_EQ(values.size(), describedCount) << row.type;
        EXPECT_EQ(decoder.DecodeInts(100, values).size(), values.size()) << row.type;
        EXPECT_EQ(decoder.DecodeInts(101, ValuesOf<int>(device, 48, 101)).size(), std::size_t(row.convertedObjects))
            << row.type;
        EXPECT_FALSE(decoder.DecodeInts(102, ValuesOf<int>(device, 48, 102)).empty()) << row.type;
        EXPECT_FALSE(decoder.DecodeInts(103, ValuesOf<int>(device, 48, 103)).empty()) << row.type;
        EXPECT_FALSE(decoder.DecodeFloats(ValuesOf<float>(device, 48, 104)).empty()) << row.type;
    }
}

} // namespace
