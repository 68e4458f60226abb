// The object callback against a simulated device: which user changes reach the device, the
// command word, linked channels; and a late answer to a timed-out wait.

#include "ModelSimSupport.h"
#include "model/DispatchFlags.h"

#include <gtest/gtest.h>

#include <tuple>

namespace model_callback {

namespace {

using model::Obj;
using modeltests::DescribedType;
using modeltests::ModelOnSim;

constexpr uint8_t kWriteInts = 0x19;

struct CallbackFixture : ::testing::Test {
    // A connected handler of the type whose device has taken in everything sent so far.
    std::unique_ptr<ModelOnSim> Connected(int type, const std::string& address)
    {
        auto on = std::make_unique<ModelOnSim>(app, hub, *DescribedType(type), address);
        models::ModelHandler& handler = *on->model;
        EXPECT_EQ(handler.Connection().Connect(0, on->device->Address(), on->device->Port()), 0);
        EXPECT_TRUE(app.gui.RunUntil([&] { return handler.IsConnected(); }, 5000));
        EXPECT_EQ(handler.Wait(3000), 1);
        on->device->ClearReceived();
        return on;
    }
    void UserSets(models::ModelHandler& handler, int id, int sid, std::vector<int> values, int flags = 0)
    {
        hub.PublishValue<int>(handler.GetDeviceKey(), Obj(uint16_t(id), uint16_t(sid)), values, flags, nullptr);
    }
    // The int writes the device received since the last clear, after the handler's next probe.
    std::vector<std::pair<int, int>> Writes(ModelOnSim& on)
    {
        EXPECT_EQ(on.model->Wait(3000), 1);
        std::vector<std::pair<int, int>> writes;
        for (const auto& frame : on.device->ReceivedFrames())
            for (const sim::ReceivedPacket& packet : frame)
                if (packet.type == kWriteInts)
                    writes.emplace_back(packet.id, packet.sid);
        on.device->ClearReceived();
        return writes;
    }

    fakes::FakeApp app{2};
    model::CDispatchBase hub;
};

} // namespace

TEST_F(CallbackFixture, UserChangesReachTheDeviceExceptTheComputedOnes)
{
    struct Row {
        int type;
        int id;
        int sid;
        bool written;
    };
    const Row rows[] = {
        {110, 24, 13, false}, {110, 24, 14, true},  {110, 20, 5, false}, {110, 22, 12, false},
        {110, 26, 10, true},  {116, 20, 5, true},   {116, 22, 10, true}, {107, 28, 20, false},
        {107, 28, 21, true},  {115, 29, 20, false}, {115, 29, 21, true}, {124, 28, 20, true},
    };
    int type = 0;
    std::unique_ptr<ModelOnSim> on;
    for (const Row& row : rows) {
        if (row.type != type) {
            on.reset();
            on = Connected(row.type, "127.0.14." + std::to_string(row.type - 90));
            type = row.type;
        }
        UserSets(*on->model, row.id, row.sid, {2});
        const auto writes = Writes(*on);
        const bool written = std::find(writes.begin(), writes.end(), std::pair{row.id, row.sid}) != writes.end();
        EXPECT_EQ(written, row.written) << row.type << " (" << row.id << "," << row.sid << ")";
        // A value that came from the device is never written back.
        UserSets(*on->model, row.id, row.sid, {1}, model::DispatchFlag::Force | 0x100);
        EXPECT_TRUE(Writes(*on).empty()) << row.type << " (" << row.id << "," << row.sid << ")";
    }
}

TEST_F(CallbackFixture, CommandWordAndLinkedChannels)
{
    auto on = Connected(120, "127.0.14.60");
    models::ModelHandler& handler = *on->model;
    UserSets(handler, 62001, 10, {3});
    EXPECT_EQ(Writes(*on), (std::vector<std::pair<int, int>>{{7, 10}}));

    // Link A mirrors the first pair of channels; link B the second.
    UserSets(handler, 61003, 10, {1}, model::DispatchFlag::Force);
    UserSets(handler, 50, 15, {7});
    EXPECT_EQ(Writes(*on), (std::vector<std::pair<int, int>>{{50, 15}, {51, 15}}));
    int mirrored = 0;
    handler.GetObjValueI32(handler.GetDeviceKey(), 51, 15, mirrored);
    EXPECT_EQ(mirrored, 7);
    UserSets(handler, 50, 30, {7});
    EXPECT_EQ(Writes(*on), (std::vector<std::pair<int, int>>{{50, 30}}));
    UserSets(handler, 52, 15, {7});
    EXPECT_EQ(Writes(*on), (std::vector<std::pair<int, int>>{{52, 15}}));
    UserSets(handler, 61003, 11, {1}, model::DispatchFlag::Force);
    UserSets(handler, 102, 20, {1});
    EXPECT_EQ(Writes(*on), (std::vector<std::pair<int, int>>{{102, 20}, {103, 20}}));
}

// The device answers in order: the late answer to a timed-out probe does not end the next wait,
// its own answer does. Then the device hangs once the late answer has left: the next wait sees the
// late answer come and its own never, and times out.
TEST_F(CallbackFixture, ALateProbeAnswerDoesNotEndANewerWait)
{
    auto on = Connected(110, "127.0.14.61");
    models::ModelHandler& handler = *on->model;
    on->device->Faults().answerDelayMs = 1000;
    EXPECT_EQ(handler.Wait(600), -2);
    EXPECT_EQ(handler.Wait(3000), 1);

    // A wait answered at once first, so that the link's keep-alive comes due only after the probes.
    on->device->Faults().answerDelayMs = 0;
    EXPECT_EQ(handler.Wait(3000), 1);
    on->device->Faults().answerDelayMs = 1000;
    on->device->Faults().answersBeforeHang = 1;
    EXPECT_EQ(handler.Wait(600), -2);
    EXPECT_EQ(handler.Wait(3000), -2) << "ended by the answer to the probe before";
}

} // namespace model_callback
