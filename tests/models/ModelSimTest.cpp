// Every model family against a simulated device of its type from the program's description file:
// the frames of the connection state machine and the load that mirrors the device's objects.

#include "ModelSimSupport.h"
#include "comm/ComClass.h"
#include "device/DeviceFakes.h"
#include "model/CDispatchBase.h"
#include "model/DescriptionFiles.h"
#include "model/ObjectT.h"
#include "models/ModelFactory.h"
#include "models/ModelHandler.h"
#include "sim/ControlObjects.h"
#include "sim/ProbeIdentity.h"
#include "sim/SimObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using modeltests::DescribedType;
using modeltests::ModelOnSim;
using device::StatusConnected;
using device::StatusOnline;
using model::Obj;
using models::Family;

constexpr uint8_t kReadCommand = 0x18;
constexpr uint8_t kWriteInts = 0x19;

// A request as the device received it: 'R' read or 'W' int write, id, sub-id.
using Request = std::tuple<char, int, int>;

// The array objects and output delays and gains that a beam model writes back while its
// answers arrive (corrected element counts, steering).
bool ArrayWrite(Family family, int id, int sid)
{
    if (!(models::TraitsOf(family).beam != nullptr))
        return false;
    const int beam = family == Family::Morra ? 16 : 14;
    return id == 24 || id == 26 || (id == 15 && sid == 21) || (id == beam && (sid == 16 || sid == 26));
}

std::vector<Request> Requests(sim::SimDevice& device, Family family)
{
    std::vector<Request> requests;
    for (const auto& frame : device.ReceivedFrames())
        for (const sim::ReceivedPacket& packet : frame) {
            if (packet.type == kWriteInts && ArrayWrite(family, packet.id, packet.sid))
                continue;
            // The link's own keep-alive, which a link just opened may send at any moment.
            if (packet.type == kReadCommand && packet.id == 0 && packet.sid == 0)
                continue;
            if (packet.type == kReadCommand || packet.type == kWriteInts)
                requests.emplace_back(packet.type == kReadCommand ? 'R' : 'W', packet.id, packet.sid);
        }
    return requests;
}

// Counts the handler's reports of firmware that differs from its record.
class VersionReports final : public models::ModelShellServices {
public:
    device::CDeviceHandler* FindDeviceHandler(int) override { return nullptr; }
    void GUI_RemoveDevice(int, int) override {}
    void ReportFirmwareVersion(int) override { ++reported; }
    int reported = 0;
};

// The reads and writes a family starts a connection with.
std::vector<Request> Preamble(Family family)
{
    const std::vector<Request> counts = {{'R', 5, 1}, {'R', 5, 4}, {'R', 5, 5}, {'R', 100, 0}};
    const std::vector<Request> stream = {{'W', 23, 10}, {'W', 23, 11}};
    const std::vector<Request> ranges = {{'R', 24, 1}, {'R', 24, 2}};
    const std::vector<Request> modes = {{'W', 10, 9}, {'W', 10, 15}};
    const std::vector<Request> levels = {{'R', 8, 1}, {'R', 8, 2}, {'R', 8, 3}};
    const std::vector<Request> mutes = {{'W', 6, 1}, {'W', 18, 1}};
    const auto outputs = [](int n) {
        std::vector<Request> reads;
        for (int c = 0; c < n; ++c) {
            reads.emplace_back('R', 8, 10 * c + 20);
            reads.emplace_back('R', 8, 10 * c + 22);
        }
        return reads;
    };
    std::vector<Request> all;
    const auto add = [&all](const std::vector<Request>& part) { all.insert(all.end(), part.begin(), part.end()); };
    switch (family) {
    case Family::Kelo12:
    case Family::Kelo44:
    case Family::Kelo24:
    case Family::Kelo2S:
        add(counts), add(ranges), add(modes), add(levels), add(outputs(family == Family::Kelo12 ? 2 : 4)), add(mutes);
        break;
    case Family::KELO3JUV:
        add(counts), add(stream), add(ranges), add(modes), add(levels);
        add({{'R', 8, 100}, {'R', 8, 101}, {'R', 8, 102}, {'R', 8, 110}, {'R', 8, 111}, {'R', 15, 1}, {'R', 15, 2}});
        add(outputs(8));
        break;
    case Family::KELO3:
        add(counts), add(stream), add(ranges), add(modes), add(levels), add({{'R', 8, 10}}), add(outputs(4));
        break;
    case Family::KELO88:
    case Family::Z6:
        add(counts), add(stream), add(modes), add(mutes);
        break;
    case Family::Morra:
    case Family::VORQ:
        add(counts), add(stream), add(ranges), add(modes), add(levels), add({{'R', 15, 1}, {'R', 15, 2}, {'R', 15, 11}});
        break;
    case Family::RWB:
        add({{'R', 5, 1}, {'R', 5, 4}, {'R', 100, 0}}), add(modes), add(mutes);
        break;
    }
    return all;
}

bool StartsWith(const std::vector<Request>& all, const std::vector<Request>& prefix)
{
    return all.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), all.begin());
}

std::string Text(const std::vector<Request>& requests)
{
    std::string text;
    for (const auto& [kind, id, sid] : requests)
        text += std::string(1, kind) + "(" + std::to_string(id) + "," + std::to_string(sid) + ") ";
    return text;
}

struct ModelSimFixture : ::testing::TestWithParam<int> {
    int Value(models::ModelHandler& handler, int id, int sid)
    {
        int value = -12345;
        handler.GetObjValueI32(handler.GetDeviceKey(), id, sid, value);
        return value;
    }
    // Connects the handler as the main window does with a found device: the scan's open link is
    // handed over without a connection event, then CONNECTED starts the initial load.
    bool ConnectAndLoad(ModelOnSim& on)
    {
        models::ModelHandler& handler = *on.model;
        comm::ComClass scanLink(app.pool, app.gui);
        if (scanLink.Connect(0, on.device->Address(), on.device->Port()) != 0
            || !app.gui.RunUntil([&] { return scanLink.GetState() == comm::ComConnected; }, 5000))
            return false;
        on.device->ClearReceived();
        if (handler.Connection().PickConnection(scanLink) != 0)
            return false;
        handler.ChangeDeviceState(device::CONNECTED, 0);
        return app.gui.RunUntil([&] { return Value(handler, 60001, 43) == 1; }, 5000) && handler.Wait(3000) == 1;
    }

    fakes::FakeApp app{2};
    model::CDispatchBase hub;
};

// Objects whose answers go elsewhere, or that the program computes from other answers (level
// conversions, the level block, live readings, the beam models' status and steering).
bool RoutedOrDerived(Family family, int id, int sid)
{
    const bool beam = family == Family::Morra || family == Family::VORQ;
    const int beamId = family == Family::Morra ? 16 : 14;
    if ((models::TraitsOf(family).beam != nullptr) && (ArrayWrite(family, id, sid) || (id == beamId && (sid == 17 || sid == 27))))
        return true;
    if (id == 0 || id == 5 || id == 48 || id == 20)
        return true;
    // The Morra family's answers of object 16 all go to its array handling, the designer's place too.
    if (family == Family::Morra && id == 16 && sid == 1)
        return true;
    if (family == Family::RWB)
        return (id == 24 && sid <= 2) || (id == 29 && sid % 10 == 8);
    return ((id == 22 || id == 24) && sid < 14) || ((id == 28 || id == 29) && sid % 10 == 0)
           || (id >= 90 && id <= 107 && sid == 8) || (beam && id == 6 && sid == 4);
}

// One type of each family.
const int kFamilyTypes[] = {110, 120, 114, 99, 106, 107, 124, 102, 115, 125, 116, 119};

} // namespace

TEST(ModelDescriptions, EveryHandledTypeIsDescribed)
{
    for (int type = 99; type <= 126; ++type)
        EXPECT_EQ(DescribedType(type) != nullptr, models::HasModelHandler(type)) << type;
}

TEST_P(ModelSimFixture, ConnectedSendsThePreambleAndTheLoadMirrorsTheDevice)
{
    const model::ObjectList* type = DescribedType(GetParam());
    ASSERT_NE(type, nullptr);
    ModelOnSim on(app, hub, *type, "127.0.13." + std::to_string(GetParam() - 90));
    ASSERT_NE(on.device, nullptr);
    ASSERT_TRUE(ConnectAndLoad(on)) << type->name;
    models::ModelHandler& handler = *on.model;
    const Family family = handler.GetFamily();

    std::vector<Request> expected = Preamble(family);
    expected.emplace_back('W', 1, 100);
    if (models::TraitsOf(family).variant1)
        expected.emplace_back('R', 5, 11);
    expected.emplace_back('R', 0, 999);
    const std::vector<Request> sent = Requests(*on.device, family);
    EXPECT_TRUE(StartsWith(sent, expected)) << type->name << "\nsent:     " << Text(sent) << "\nexpected: " << Text(expected);
    EXPECT_EQ(handler.GetStatus() & (StatusConnected | StatusOnline), StatusConnected | StatusOnline);

    // After the load every device object the answers store holds the device's value.
    int compared = 0;
    for (const model::ObjectO& object : *type) {
        if (object.id >= 1000 || RoutedOrDerived(family, object.id, object.sid))
            continue;
        const auto held = on.device->Store().Read(object.id, object.sid);
        ASSERT_TRUE(held);
        const auto list = hub.FindObjectList(handler.GetDeviceKey());
        const model::ObjectO* mirrored = list->FindObject(object.Key());
        if (const auto* ints = dynamic_cast<const model::ObjectT<int>*>(mirrored)) {
            std::vector<int> device(held->value.size() / 4);
            std::memcpy(device.data(), held->value.data(), device.size() * 4);
            EXPECT_EQ(ints->data, device) << type->name << " " << object.id << "," << object.sid;
            ++compared;
        } else if (const auto* chars = dynamic_cast<const model::ObjectT<char>*>(mirrored)) {
            EXPECT_EQ(std::string(chars->data.begin(), chars->data.end()),
                      std::string(held->value.begin(), held->value.end()))
                << type->name << " " << object.id << "," << object.sid;
            ++compared;
        }
    }
    EXPECT_GT(compared, 100) << type->name;
}

TEST_P(ModelSimFixture, ReconnectedAndOutputPresetFramesFollowTheFamily)
{
    const model::ObjectList* type = DescribedType(GetParam());
    ASSERT_NE(type, nullptr);
    ModelOnSim on(app, hub, *type, "127.0.13." + std::to_string(GetParam() - 40));
    ASSERT_NE(on.device, nullptr);
    ASSERT_TRUE(ConnectAndLoad(on)) << type->name;
    models::ModelHandler& handler = *on.model;
    const Family family = handler.GetFamily();

    // A reconnect asks for the serial first and goes on once it came: the device, its own, may be
    // back with other firmware (version 3.7 named "NV-NEW" here), which its record takes and the
    // program is told of, once for each answer that changed it (the load that follows brings the
    // same again). It is online again only when it has answered the end marker.
    VersionReports reports;
    handler.SetShellServices(&reports);
    on.device->Store().Put(sim::SimObject::Ints(1, 12, {0x00030007}));
    on.device->Store().Put(sim::SimObject::Ints(9, 2, sim::TextWords("NV-NEW")));
    on.device->ClearReceived();
    EXPECT_EQ(handler.ChangeDeviceState(device::CDS_RECONNECTED, 0), 0);
    EXPECT_EQ(handler.GetStatus() & StatusOnline, 0u);
    ASSERT_TRUE(app.gui.RunUntil([&] { return (handler.GetStatus() & StatusOnline) != 0; }, 3000)) << type->name;
    EXPECT_EQ(handler.GetDeviceInfo().HwVersion, 3) << type->name;
    EXPECT_EQ(handler.GetDeviceInfo().SwVersion, 7) << type->name;
    EXPECT_EQ(handler.GetDeviceInfo().Name, "NV-NEW") << type->name;
    EXPECT_EQ(reports.reported, 2) << type->name;
    handler.SetShellServices(nullptr);
    std::vector<Request> expected = {{'R', 1, 3}, {'W', 10, 15}, {'R', 1, 12}, {'R', 9, 2}, {'W', 1, 100}};
    const bool reconnectWrites = models::TraitsOf(family).variant1 || family == Family::KELO88 || family == Family::Z6
                                 || family == Family::RWB;
    if (reconnectWrites)
        expected.insert(expected.end(), {{'W', 6, 1}, {'W', 18, 1}});
    expected.emplace_back('R', 0, 999);
    ASSERT_EQ(handler.Wait(3000), 1);
    std::vector<Request> sent = Requests(*on.device, family);
    expected.emplace_back('R', 0, 1000);
    EXPECT_EQ(sent, expected) << type->name << "\nsent: " << Text(sent);
    EXPECT_EQ(handler.RetriesLeft(), app.maxRetries);

    on.device->ClearReceived();
    EXPECT_EQ(handler.ChangeDeviceState(device::CDS_LOADOUTPRESET, 3), 0);
    ASSERT_EQ(handler.Wait(3000), 1);
    sent = Requests(*on.device, family);
    // The small processors publish the preset number as a user value, which their own callback
    // writes once more before the explicit write.
    if (models::TraitsOf(family).variant1)
        expected = {{'W', 5, 9}, {'W', 5, 9}, {'W', 1, 103}, {'R', 0, 1000}, {'R', 0, 1000}};
    else
        expected = {{'W', 5, 9}, {'R', 0, 1000}, {'W', 1, 103}, {'R', 0, 1000}};
    EXPECT_EQ(sent, expected) << type->name << "\nsent: " << Text(sent);
    EXPECT_EQ(Value(handler, 5, 9), 3);
}

INSTANTIATE_TEST_SUITE_P(Families, ModelSimFixture, ::testing::ValuesIn(kFamilyTypes));
