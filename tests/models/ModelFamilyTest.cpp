/*
 * Creates handlers through the model factory and checks which class each device type gets and
 * which counts it answers, then that types without a class are refused, and last that for type 116
 * the counts depend on the device name. Each handler comes from the fixture's Make, which first
 * registers an object list holding only a type, so no described objects stand behind the expected
 * counts.
 */
#include "device/DeviceFakes.h"
#include "device/EffectCodes.h"
#include "model/CDispatchBase.h"
#include "model/ObjectList.h"
#include "models/ModelFactory.h"
#include "models/ModelHandler.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

using models::ModelHandler;

// Both members point to the same object: handler owns it, and model is a typed view valid only
// while handler lives. model is null when the factory returns nothing.
struct Made {
    std::unique_ptr<device::CDeviceHandler> handler;
    ModelHandler* model = nullptr;
};

struct FamilyFixture : ::testing::Test {
    Made Make(int type, const std::string& typeName = "")
    {
        device::DeviceInfo info;
        auto list = std::make_unique<model::ObjectList>();
        list->type = type;
        // The hub takes the list over, so its type is set before the move. The key returned
        // becomes the handler's devid, which ties the handler to that list.
        info.devid = hub.AddObjectList(std::move(list));
        info.Type = type;
        info.DevName = typeName;
        Made made;
        made.handler = models::CreateModelHandler(info, &hub, app.Services());
        // A cast of null gives null, so a refused type needs no branch here.
        made.model = dynamic_cast<ModelHandler*>(made.handler.get());
        return made;
    }

    // Handlers get pointers into these two, so a Made must end before the fixture does; the tests
    // keep theirs as locals.
    fakes::FakeApp app;
    model::CDispatchBase hub;
};

} // namespace

// The class of every device type, with the counts the class answers.
TEST_F(FamilyFixture, EveryTypeGetsItsClassAndCounts)
{
    struct Row {
        int type;
        const char* className;
        int inputs;
        int outputs;
        int speakers;
    };
    // Speakers depend on the type, not the class: 101 and 102 share Z6DeviceHandler but expect 0
    // and 72.
    const Row rows[] = {
        {99, "CKelo2SDeviceHandler", 2, 4, 0},     {101, "Z6DeviceHandler", 4, 8, 0},
        {102, "Z6DeviceHandler", 4, 8, 72},        {104, "CKelo2SDeviceHandler", 2, 4, 0},
        {105, "CKelo2SDeviceHandler", 2, 4, 0},    {106, "KELO3JUVDeviceHandler", 4, 4, 0},
        {107, "KELO3DeviceHandler", 4, 4, 72},     {108, "KELO3DeviceHandler", 4, 4, 72},
        {109, "KELO3DeviceHandler", 4, 4, 0},      {110, "CKelo12DeviceHandler", 1, 2, 0},
        {111, "CKelo2SDeviceHandler", 2, 4, 0},    {112, "CKelo24DeviceHandler", 2, 4, 0},
        {113, "KELO3DeviceHandler", 4, 4, 0},      {114, "CKelo24DeviceHandler", 2, 4, 72},
        {115, "TARVI_MorraBeamDeviceHandler", 4, 4, 0}, {116, "RWBxxxDeviceHandler", 12, 6, 0},
        {117, "KELO3DeviceHandler", 4, 4, 72},     {118, "CKelo24DeviceHandler", 2, 4, 0},
        {119, "RWBxxxDeviceHandler", 12, 6, 0},    {120, "CKelo44DeviceHandler", 4, 4, 72},
        {121, "CKelo44DeviceHandler", 4, 4, 72},   {122, "KELO3DeviceHandler", 4, 4, 0},
        {123, "KELO88Handler", 8, 8, 0},           {124, "KELO88Handler", 8, 8, 72},
        {125, "TARVI_VORQDeviceHandler", 4, 18, 0}, {126, "CKelo24DeviceHandler", 2, 4, 0},
    };
    for (const Row& row : rows) {
        Made made = Make(row.type);
        ASSERT_NE(made.model, nullptr) << row.type;
        EXPECT_TRUE(models::HasModelHandler(row.type));
        EXPECT_STREQ(made.model->ClassName(), row.className) << row.type;
        EXPECT_EQ(made.model->GetInputCount(), row.inputs) << row.type;
        EXPECT_EQ(made.model->GetOutputCount(), row.outputs) << row.type;
        EXPECT_EQ(made.model->GetPresetCount(), 24) << row.type;
        EXPECT_EQ(made.model->GetSpeakerCount(), row.speakers) << row.type;
        EXPECT_EQ(made.model->GetSpeakerListCount(), row.speakers) << row.type;
        EXPECT_EQ(made.model->HasSpeakers(), row.speakers == 72) << row.type;
        EXPECT_EQ(made.model->GetGroupSlotCount(), 5) << row.type;
    }
    // Covers both edges of the table (98, 127), the gaps inside it (100, 103) and values far
    // outside. The query and the factory must agree on each.
    for (int type : {-1, 0, 98, 100, 103, 127, 4101}) {
        EXPECT_FALSE(models::HasModelHandler(type)) << type;
        EXPECT_EQ(Make(type).handler, nullptr) << type;
    }
}

TEST_F(FamilyFixture, RwbCountsFollowTheModelName)
{
    // The match is case-sensitive: "rwb200" gets 12 and 6, as an empty name does, while "RWB200"
    // gets 24 and 12.
    for (auto [name, inputs, outputs] : {std::tuple{"RWB200", 24, 12}, {"RWB100", 12, 6}, {"", 12, 6}, {"rwb200", 12, 6}}) {
        Made made = Make(116, name);
        EXPECT_EQ(made.model->GetInputCount(), inputs) << name;
        EXPECT_EQ(made.model->GetOutputCount(), outputs) << name;
        // The clipboard's table must follow the name too: one sized for 6 outputs would fail for
        // "RWB200".
        EXPECT_EQ(made.handler->GetClipboard().GetObjectTable().ChannelCount(device::S_OUT), outputs) << name;
    }
}
