// Loads of a beam device: a "Reload" after its column was changed from a second link (another
// controller, the front panel), and the push of a planned system into it. The handler takes the
// values in, then writes what the array's rules and the steering derive from them, each value at
// most once and only where the device holds another; the device is then consistent with the
// page's split of the column, and a further Reload writes nothing. A consistent device gets no
// write on Reload either.

#include "ModelSimSupport.h"
#include "maths/DiagramBands.h"
#include "models/BeamArray.h"
#include "support/SecondLink.h"
#include "support/SimWrites.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>

using namespace modeltests;
using testsupport::WriteCounts;

namespace {

struct BeamFamily {
    const char* name;
    int type;
    models::ModelFamily family;
    int elements; // of the column
};

void PrintTo(const BeamFamily& family, std::ostream* out) { *out << family.name; }

const BeamFamily kFamilies[] = {
    {"KELO3JUV", 106, models::ModelFamily::KELO3JUV, 12},
    {"Morra", 115, models::ModelFamily::Morra, 16},
    {"VORQ", 125, models::ModelFamily::VORQ, 8},
};

// What the second link changes on the device: the column's total and the first section's count,
// each by a number of elements (0: left as the device holds it).
struct Change {
    const char* what;
    int totalChange;
    int firstChange;
};

const Change kChanges[] = {
    {"first section", 0, -4},
    {"total", -4, 0},
    {"first section leaving fewer than 4", 0, -2},
    {"both", 4, -4},
};

template <typename T>
T Held(sim::SimDevice& device, int id, int sid)
{
    const auto held = device.Store().Read(uint16_t(id), uint16_t(sid));
    T value{};
    if (held && held->value.size() >= sizeof(T))
        std::memcpy(&value, held->value.data(), sizeof(T));
    return value;
}

// A handler of a described beam type and a simulated device that behaves like its family.
struct BeamOnSim {
    BeamOnSim(int type, const std::string& address)
        : list(*DescribedType(type)), source(list), simulator(source)
    {
        std::string error;
        simulator.UseDeviceModels(list.name);
        device = simulator.AddDevice(address, 0, type, error);
        simulator.Start();
        handler = MakeDescribedHandler(type, hub, app);
    }
    ~BeamOnSim()
    {
        handler.reset();
        simulator.Stop();
    }
    // Until the device has answered everything sent so far.
    bool Settle() { return handler->Wait(3000) == 1; }
    // Until the device has taken what the end of the load under way writes: the second wait's
    // marker goes out after the writes of the first one's.
    bool SettleLoad() { return Settle() && Settle(); }
    bool ConnectAndLoad()
    {
        return device && handler->Connection().Connect(0, device->Address(), device->Port()) == 0
               && app.gui.RunUntil([&] { return (handler->GetStatus() & device::StatusOnline) != 0; }, 5000)
               && SettleLoad();
    }
    bool Reload()
    {
        device->ClearReceived();
        handler->ChangeDeviceState(device::CDS_RELOAD, 0);
        return SettleLoad();
    }
    // A column of the family's elements in one section, every output fed from its own channel.
    void PutColumn(const BeamFamily& family)
    {
        const models::BeamTraits& beam = *models::TraitsOf(family.family).beam;
        const auto b = uint16_t(beam.beamId);
        device->Store().Put(sim::SimObject::Ints(15, 21, {family.elements}));
        device->Store().Put(sim::SimObject::Ints(b, 16, {family.elements}));
        device->Store().Put(sim::SimObject::Floats(b, 17, {float(family.elements) * beam.spacing}));
        device->Store().Put(sim::SimObject::Ints(b, 26, {0}));
        device->Store().Put(sim::SimObject::Floats(b, 27, {0.0f}));
        for (int c = 0; c < models::TraitsOf(family.family).outputSumsOnLoaded; ++c)
            device->Store().Put(sim::SimObject::Ints(34, uint16_t(10 + c), {257}));
    }
    int Value(int id, int sid) const
    {
        int value = -12345;
        handler->GetObjValueI32(handler->GetDeviceKey(), id, sid, value);
        return value;
    }
    float FloatValue(int id, int sid) const
    {
        float value = -1;
        handler->GetObjValueFloat(handler->GetDeviceKey(), id, sid, value);
        return value;
    }

    fakes::FakeApp app{2};
    model::CDispatchBase hub;
    const model::ObjectList& list;
    DeviceSideSource source;
    sim::Simulator simulator;
    sim::SimDevice* device = nullptr;
    std::unique_ptr<models::ModelHandler> handler;
};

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

// The device holds the column as the page splits it at the first section's count, the mirror
// shows what it holds, and its outputs are steered for that column.
void ExpectConsistent(BeamOnSim& on, const models::BeamTraits& beam, int total, int first)
{
    sim::SimDevice& device = *on.device;
    const int b = beam.beamId;
    const maths::ColumnSplit split = maths::SplitColumn(total, first, beam.spacing);
    ASSERT_TRUE(split.valid);
    EXPECT_EQ(Held<int>(device, 15, 21), total);
    EXPECT_EQ(Held<int>(device, b, 16), split.first);
    EXPECT_EQ(Held<int>(device, b, 26), split.second);
    EXPECT_FLOAT_EQ(Held<float>(device, b, 17), split.FirstLength());
    EXPECT_FLOAT_EQ(Held<float>(device, b, 27), split.SecondLength());
    for (const int sid : {16, 26})
        EXPECT_EQ(on.Value(b, sid), Held<int>(device, b, sid)) << sid;
    for (const int sid : {17, 27})
        EXPECT_EQ(on.FloatValue(b, sid), Held<float>(device, b, sid)) << sid;
    models::BeamArray array(beam);
    const auto writes = array.Steer([&](int id, int sid) { return Held<int>(device, id, sid); },
                                    [&](int id, int sid) { return Held<float>(device, id, sid); });
    EXPECT_FALSE(writes.empty());
    for (const models::BeamWrite& write : writes)
        EXPECT_EQ(Held<int>(device, write.id, write.sid), write.value) << "(" << write.id << "," << write.sid << ")";
}

class BeamLoadsTest : public ::testing::TestWithParam<BeamFamily> {
protected:
    const models::BeamTraits& Beam() const { return *models::TraitsOf(GetParam().family).beam; }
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

TEST_P(BeamLoadsTest, AReloadAfterAChangeFromASecondLinkWritesEachDerivedValueOnceAndThenNothing)
{
    const int b = Beam().beamId;
    const int elements = GetParam().elements;
    int host = 1;
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        const std::unique_ptr<BeamOnSim> on = Connected(host++);
        ASSERT_NE(on, nullptr);
        sim::SimDevice& device = *on->device;

        // Consistent: the Reload reads, and writes nothing but its own command.
        ASSERT_TRUE(on->Reload());
        EXPECT_EQ(WriteCounts(device), kLoadCommandOnly) << "a consistent device";

        testsupport::SecondLink other(device.Address(), device.Port());
        ASSERT_TRUE(other.IsConnected());
        const int total = elements + change.totalChange;
        const int first = elements + change.firstChange;
        if (change.totalChange != 0)
            other.WriteInt(15, 21, total);
        if (change.firstChange != 0)
            other.WriteInt(uint16_t(b), 16, first);
        ASSERT_TRUE(other.Send());

        ASSERT_TRUE(on->Reload());
        ExpectEachWrittenOnce(device);
        ExpectConsistent(*on, Beam(), total, first);

        ASSERT_TRUE(on->Reload());
        EXPECT_EQ(WriteCounts(device), kLoadCommandOnly) << "the Reload after";
    }
}

// A planned column (split and placed as its page does it, steered) pushed into the device by the
// merge of a system: every value of the array, planned or derived, reaches the device once, and
// a Reload afterwards finds nothing to write.
TEST_P(BeamLoadsTest, APlannedColumnPushedIntoTheDeviceIsWrittenOnceAndSteeredOnce)
{
    const std::unique_ptr<BeamOnSim> on = Connected(9);
    ASSERT_NE(on, nullptr);
    sim::SimDevice& device = *on->device;
    std::unique_ptr<models::ModelHandler> planned = MakeDescribedHandler(GetParam().type, on->hub, on->app, true);
    ASSERT_NE(planned, nullptr);
    const int plan = planned->GetDeviceKey();
    const auto b = uint16_t(Beam().beamId);
    const int total = GetParam().elements;
    const int first = total - 4;
    const maths::ColumnSplit split = maths::SplitColumn(total, first, Beam().spacing);
    model::CDispatchBase& hub = on->hub;
    hub.PublishValue<int>(plan, model::Obj(15, 21), {total}, 0, nullptr);
    hub.PublishValue<float>(plan, model::Obj(b, 17), {split.FirstLength()}, 0, nullptr);
    hub.PublishValue<float>(plan, model::Obj(b, 27), {split.SecondLength()}, 0, nullptr);
    hub.PublishValue<int>(plan, model::Obj(b, 26), {split.second}, 0, nullptr);
    hub.PublishValue<int>(plan, model::Obj(b, 16), {split.first}, 0, nullptr);
    hub.PublishValue<float>(plan, model::Obj(b, 12), {20.0f}, 0, nullptr);
    hub.PublishValue<float>(plan, model::Obj(b, 13), {25.0f}, 0, nullptr);
    const auto planInt = [&](int id, int sid) {
        int value = 0;
        planned->GetObjValueI32(plan, id, sid, value);
        return value;
    };
    float angle = 0;
    planned->GetObjValueFloat(plan, 15, 14, angle);
    const maths::ColumnPlacement column = maths::PlacementOf(planInt(15, 12), planInt(15, 13), angle);
    for (const maths::SectionValue& placed : maths::PlaceSections(column, split))
        hub.PublishValue<float>(plan, model::Obj(b, uint16_t(placed.sid)), {placed.value}, 0, nullptr);
    // Every output from its own channel, as the family has it.
    const std::vector<char> ownChannel{1, 1, 0, 0};
    for (int c = 0; c < models::TraitsOf(GetParam().family).outputSumsOnLoaded; ++c)
        hub.PublishValue<char>(plan, model::Obj(34, uint16_t(10 + c)), ownChannel, 0, nullptr);

    device.ClearReceived();
    ASSERT_EQ(on->handler->MergeDevice(*planned), 0);
    ASSERT_TRUE(on->SettleLoad());
    ExpectEachWrittenOnce(device, true);
    ExpectConsistent(*on, Beam(), total, first);
    EXPECT_FLOAT_EQ(Held<float>(device, b, 12), 20.0f);

    ASSERT_TRUE(on->Reload());
    EXPECT_EQ(WriteCounts(device), kLoadCommandOnly) << "the Reload after";
}

INSTANTIATE_TEST_SUITE_P(Families, BeamLoadsTest, ::testing::ValuesIn(kFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
