// A KELO3JUV beam array on simulated units: the master at 127.0.0.20 and two linked "QEM8"
// units at the next addresses (module positions 2 and 3). Writes of the array's outputs and the
// steering reach the unit that owns each output; the units follow their master; a unit that
// drops out takes writes again once it is back.

#include "ModelSimSupport.h"
#include "models/ModelFactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using namespace modeltests;
using model::Obj;

namespace {

class ArrayShell final : public models::ModelShellServices {
public:
    device::CDeviceHandler* FindDeviceHandler(int devid) override
    {
        for (auto* handler : handlers)
            if (handler->GetDeviceKey() == devid)
                return handler;
        return nullptr;
    }
    void GUI_RemoveDevice(int devid, int mode) override { removed.emplace_back(devid, mode); }
    int IsConnStringFree(const device::ConnString& con, device::DeviceInfo& found) override
    {
        for (auto* handler : handlers)
            if (handler->IsPhysical() && handler->GetDeviceInfo().Con.GetAddress() == con.GetAddress()) {
                found = handler->GetDeviceInfo();
                return 0;
            }
        return 1;
    }
    std::vector<models::ModelHandler*> handlers;
    std::vector<std::pair<int, int>> removed;
};

struct Unit {
    sim::SimDevice* device = nullptr;
    std::unique_ptr<models::ModelHandler> handler;
};

struct BeamArrayFixture : ::testing::Test {
    BeamArrayFixture() : source(*DescribedType(106)), simulator(source), control(source.Keys()) {}
    ~BeamArrayFixture() override
    {
        units.clear();
        simulator.Stop();
    }

    // The units of the array: index 0 the master, then the linked units.
    void AddUnits(int count)
    {
        const model::ObjectList& type = *DescribedType(106);
        std::string error;
        for (int i = 0; i < count; ++i) {
            Unit unit;
            const std::string address = "127.0.0." + std::to_string(20 + i);
            unit.device = simulator.AddDevice(address, 0, 106, error);
            ASSERT_NE(unit.device, nullptr) << error;
            control.Attach(*unit.device); // it takes its load command
            device::DeviceInfo info;
            info.Type = 106;
            info.DevName = i == 0 ? type.name : "QEM8";
            info.LinkPosition = i + 1;
            info.Con.Ethernet({127, 0, 0, 20 + i});
            info.devid = hub.AddObjectList(std::make_unique<model::ObjectList>(type));
            unit.handler.reset(
                dynamic_cast<models::ModelHandler*>(models::CreateModelHandler(info, &hub, app.Services()).release()));
            unit.handler->SetPhysical();
            unit.handler->SetShellServices(&shell);
            unit.handler->InitDevice();
            shell.handlers.push_back(unit.handler.get());
            units.push_back(std::move(unit));
        }
        simulator.Start();
        for (Unit& unit : units) {
            models::ModelHandler& handler = *unit.handler;
            ASSERT_EQ(handler.Connection().Connect(0, unit.device->Address(), unit.device->Port()), 0);
            ASSERT_TRUE(app.gui.RunUntil([&] { return (handler.GetStatus() & device::StatusOnline) != 0; }, 5000));
            ASSERT_EQ(handler.Wait(3000), 1);
        }
        // The master reports its role and its two linked units.
        Master().OnReadI32(15, 1, {1});
        Master().OnReadI32(15, 2, {count - 1});
    }
    models::ModelHandler& Master() { return *units[0].handler; }
    void Publish(int id, int sid, int value)
    {
        hub.PublishValue<int>(Master().GetDeviceKey(), Obj(uint16_t(id), uint16_t(sid)), {value}, 0, nullptr);
    }
    void Settle()
    {
        for (Unit& unit : units) {
            if (unit.handler->IsConnected()) {
                ASSERT_EQ(unit.handler->Wait(3000), 1);
            }
        }
    }
    int Held(int unit, int id, int sid)
    {
        const auto held = units[size_t(unit)].device->Store().Read(uint16_t(id), uint16_t(sid));
        int value = -99999;
        if (held && held->value.size() >= 4)
            std::memcpy(&value, held->value.data(), 4);
        return value;
    }

    fakes::FakeApp app{2};
    model::CDispatchBase hub;
    DeviceSideSource source;
    sim::Simulator simulator;
    sim::ControlObjects control;
    ArrayShell shell;
    std::vector<Unit> units;
};

TEST_F(BeamArrayFixture, OutputWritesGoToTheUnitThatOwnsTheOutput)
{
    AddUnits(3);
    Publish(24, 17, 101); // output 3: the master's own
    Publish(24, 22, 102); // output 8: first linked unit, its output 0
    Publish(24, 30, 103); // output 16: second linked unit, its output 0
    Publish(100, 10, -50); // an input gain: every unit
    Publish(26, 90, -55); // gain of output 8
    Settle();
    EXPECT_EQ(Held(0, 24, 17), 101);
    EXPECT_NE(Held(1, 24, 17), 101);
    EXPECT_EQ(Held(1, 24, 14), 102);
    EXPECT_NE(Held(0, 24, 22), 102);
    EXPECT_EQ(Held(2, 24, 14), 103);
    EXPECT_EQ(Held(1, 26, 10), -55);
    for (int unit = 0; unit < 3; ++unit)
        EXPECT_EQ(Held(unit, 100, 10), -50) << unit;

    // An output past the linked units goes nowhere.
    Publish(24, 38, 105);
    Settle();
    for (int unit = 0; unit < 3; ++unit)
        EXPECT_NE(Held(unit, 24, 14), 105) << unit;
}

TEST_F(BeamArrayFixture, SteeringSpreadsAcrossTheUnitsAndUnitsFollowTheMaster)
{
    AddUnits(3);
    const int devid = Master().GetDeviceKey();
    Publish(15, 21, 24);
    hub.PublishValue<float>(devid, Obj(14, 17), {2.4f}, 0, nullptr);
    hub.PublishValue<float>(devid, Obj(14, 13), {5.0f}, 0, nullptr);
    Publish(14, 26, 0);
    Publish(14, 16, 24);
    hub.PublishValue<float>(devid, Obj(14, 12), {30.0f}, 0, nullptr);
    Settle();
    for (int element = 0; element < 24; ++element)
        EXPECT_NEAR(Held(element / 8, 24, 14 + element % 8), element * 0.1 * 0.5 / 340 * 96000, 1.0) << element;

    Publish(5, 10, 3); // the preset number reaches every unit
    Settle();
    for (int unit = 0; unit < 3; ++unit)
        EXPECT_EQ(Held(unit, 5, 10), 3) << unit;
}

TEST_F(BeamArrayFixture, AUnitThatDropsOutTakesWritesAgainWhenBack)
{
    AddUnits(3);
    models::ModelHandler& second = *units[2].handler;
    Master().ChangeDeviceState(device::CDS_DISCONNECT, 0);
    ASSERT_TRUE(app.gui.RunUntil([&] { return !second.IsConnected(); }, 3000));
    Publish(24, 30, 201);
    EXPECT_NE(Held(2, 24, 14), 201);

    // The unit comes back on its own link; the master's next write reaches it.
    ASSERT_EQ(second.Connection().Connect(0, units[2].device->Address(), units[2].device->Port()), 0);
    ASSERT_TRUE(app.gui.RunUntil([&] { return second.IsConnected(); }, 5000));
    Settle();
    Publish(24, 30, 202);
    Settle();
    EXPECT_EQ(Held(2, 24, 14), 202);

    // Removing the master with the list update removes its units, their list entries kept.
    Master().GUI_Detach(true);
    EXPECT_EQ(shell.removed,
              (std::vector<std::pair<int, int>>{{units[1].handler->GetDeviceKey(), 0}, {second.GetDeviceKey(), 0}}));
}

} // namespace
