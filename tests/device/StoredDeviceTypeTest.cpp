// A file stored under the unknown device type (99) belongs to a device of another type when the
// two descriptions hold the same objects: the model family of type 99 (types 99, 104, 105 and 111
// share one handler class). Any other stored type belongs to its own type alone.

#include "device/StoredDeviceType.h"

#include "model/DescriptionFiles.h"
#include "model/DeviceObjectMap.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class StoredDeviceTypeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string bytes;
        std::string error;
        ASSERT_TRUE(model::ReadFileBytes(SONVARD_SOURCE_DIR "/data/dspobj.xml", bytes));
        ASSERT_EQ(model::ReadDescriptionMap(types, bytes, "", "dspobj.xml", error), 0) << error;
    }

    model::DeviceObjectMap types;
};

TEST_F(StoredDeviceTypeTest, OnlyTheUnknownTypeIsReadAsATypeOfItsFamily)
{
    const struct {
        int stored;
        int type;
        bool belongs;
    } cases[] = {
        {99, 104, true},   {99, 105, true},   {99, 111, true},  {104, 104, true}, {120, 120, true},
        {99, 110, false},  {99, 120, false},  {99, 115, false}, // other families
        {104, 99, false},  {111, 104, false},                   // a known type stays its own
        {99, 100, false},  {99, 130, false},                    // no description
    };
    for (const auto& c : cases)
        EXPECT_EQ(device::IsStoredAsType(c.stored, c.type, types), c.belongs) << c.stored << " as " << c.type;
}

TEST_F(StoredDeviceTypeTest, ADescriptionThatHoldsOtherObjectsTakesNoListOfTheUnknownType)
{
    model::ObjectList* own = types.FindList(104);
    ASSERT_NE(own, nullptr);
    ASSERT_GT(own->GetCount(), 10);
    (*own)[10].flags ^= model::ObjectFlag::writeable;
    EXPECT_FALSE(device::IsStoredAsType(99, 104, types));
    (*own)[10].flags ^= model::ObjectFlag::writeable;
    own->Remove(own->GetCount() - 1);
    EXPECT_FALSE(device::IsStoredAsType(99, 104, types));
}

} // namespace
