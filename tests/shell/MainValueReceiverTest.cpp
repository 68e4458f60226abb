/*
 * Tests the receiver that turns values published through the dispatch hub into actions. A filter
 * reset rewrites the coefficients and the name in the same device's object list, while load and
 * selection requests go out through two callbacks that the fixture records in vectors. SetUp
 * registers one device list and the meter bridge's list under id 0, subscribes a handler to both
 * and only then switches storing and notifying on, so each test can publish at once.
 */
#include "shell/MainValueReceiver.h"

#include "model/CDispatchBase.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using model::Obj;

template <typename T>
std::unique_ptr<model::ObjectO> Make(uint16_t id, uint16_t sid, std::vector<T> values)
{
    auto object = std::make_unique<model::ObjectT<T>>(id, sid);
    // Sized before the move below empties values. The floor of 1024 leaves room to grow: the name
    // at 9,201 starts with five characters and later becomes "bypass".
    object->maxdatacount = std::max<int>(static_cast<int>(values.size()), 1024);
    object->data = std::move(values);
    object->SetFlag(model::ObjectFlag::writeable | model::ObjectFlag::readable, true);
    return object;
}

class MainValueReceiverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto list = std::make_unique<model::ObjectList>();
        list->Add(Make<float>(41, 100, std::vector<float>(4, 0.5f)));
        list->Add(Make<char>(9, 201, std::vector<char>{'f', 'i', 'r', 0, 'x'}));
        list->Add(Make<float>(71, 100, std::vector<float>{}));
        list->Add(Make<char>(9, 211, std::vector<char>(16, 'a')));
        list->Add(Make<int>(61030, 31, std::vector<int>{0}));
        list->Add(Make<int>(61030, 112, std::vector<int>{0}));
        devid = hub.AddObjectList(std::move(list));
        auto meter = std::make_unique<model::ObjectList>();
        meter->Add(Make<int>(60000, 0, std::vector<int>{0}));
        hub.AddObjectList(0, std::move(meter));
        hub.Subscribe(devid, model::kAllObjects, &handler); // a device's handler, as in the program
        hub.Subscribe(0, model::kAllObjects, &handler);     // the meter bridge
        hub.SetStoreEnabled(true);
        hub.SetNotifyEnabled(true);
    }

    std::string Text(int id, int sid)
    {
        std::string text;
        EXPECT_EQ(shell::FindObjectIndex(hub, devid, id, sid, text), 0);
        return text;
    }
    std::vector<float> Floats(int id, int sid)
    {
        std::vector<float> values;
        hub.FindObjectList(devid)->ReadValues(Obj(uint16_t(id), uint16_t(sid)).Key(), values);
        return values;
    }

    model::CDispatchBase hub;
    model::CDispatchObject0 handler;
    int devid = 0;
    std::vector<int> selected;
    std::vector<std::tuple<int, bool, int>> loads;
    // Declared last, so it is built after the hub and the vectors its callbacks fill, and
    // destroyed before them. It exists before SetUp adds any list.
    shell::MainValueReceiver receiver{hub, {[this](int d) { selected.push_back(d); },
                                            [this](int d, bool first, int filter) { loads.emplace_back(d, first, filter); }}};
};

TEST_F(MainValueReceiverTest, FirCommandsResetToBypassOrLoadAndTheMeterBridgeSelects)
{
    EXPECT_EQ(Text(9, 201), "fir");
    hub.PublishValue<int>(devid, Obj(61030, 31), {1}, 0, nullptr); // reset filter 1 of the first bank
    EXPECT_EQ(Floats(41, 100), (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Text(9, 201), "bypass");

    receiver.ResetFirToBypass(devid, false, 1); // no coefficients: only the name
    EXPECT_TRUE(Floats(71, 100).empty());
    // The sixteen letters set at the start must not show through behind the new name.
    EXPECT_EQ(Text(9, 211), "bypass");

    hub.PublishValue<int>(devid, Obj(61030, 112), {1}, 0, nullptr);
    EXPECT_EQ(loads, (std::vector<std::tuple<int, bool, int>>{{devid, false, 2}}));
    hub.PublishValue<int>(0, Obj(60000, 0), {devid}, 0, nullptr);
    EXPECT_EQ(selected, std::vector<int>{devid});
}

// A device's monitor page chooses its own device.
TEST_F(MainValueReceiverTest, MonitorPagesChooseTheirDevice)
{
    // The device's own list holds no object 60000,0, yet the publication must reach the receiver,
    // which takes the list's id as the choice.
    hub.PublishValue<int>(devid, Obj(60000, 0), {1}, 0, nullptr);
    EXPECT_EQ(selected, std::vector<int>{devid});
    hub.PublishValue<int>(devid, Obj(60000, 0), {}, 0, nullptr);
    EXPECT_EQ(selected.size(), 1u) << "no value, no choice";
}

TEST_F(MainValueReceiverTest, ObjectLookupTellsMissingDeviceFromMissingObject)
{
    // A failed lookup must leave the output text untouched; 0 means found.
    std::string text = "kept";
    EXPECT_EQ(shell::FindObjectIndex(hub, 999, 9, 201, text), -1);
    EXPECT_EQ(shell::FindObjectIndex(hub, devid, 9, 999, text), -2);
    EXPECT_EQ(shell::FindObjectIndex(hub, devid, 41, 100, text), -2) << "not a character object";
    EXPECT_EQ(text, "kept");
}

} // namespace
