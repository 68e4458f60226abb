// Every value of a beam array passes one check before anything is derived from it, whichever way
// it comes: loaded at connect, at a Reload or a reconnect after another controller wrote it,
// announced by the device unasked, or met by a change on the device's page. A value the device
// cannot hold (its description's range; no more elements than outputs) derives nothing and is
// never written back; a value equal to the one the handler holds changes nothing. Counts follow
// the array's rules: a first count above the total or not positive becomes the total; the second
// beam's length is the device's, which neither a load nor an announcement recomputes.

#include "BeamOnSim.h"
#include "device/LibraryFixture.h"
#include "support/SecondLink.h"
#include "support/SimWrites.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <map>
#include <string>

using namespace modeltests;
using model::Obj;
using testsupport::WriteCounts;

namespace {

using Writes = std::map<std::pair<int, int>, int>;

// How often each object of the array (beam blocks 14 and 16, the array 15, the output delays 24
// and gains 26, the output sums 34) was written since the device's record was last cleared.
Writes ArrayWrites(const sim::SimDevice& device)
{
    Writes writes = WriteCounts(device);
    std::erase_if(writes, [](const auto& entry) {
        const int id = entry.first.first;
        return id != 14 && id != 15 && id != 16 && id != 24 && id != 26 && id != 34;
    });
    return writes;
}

// The steering's writes: output delays and gains.
Writes SteeringWrites(const sim::SimDevice& device)
{
    Writes writes = WriteCounts(device);
    std::erase_if(writes, [](const auto& entry) { return entry.first.first != 24 && entry.first.first != 26; });
    return writes;
}

// The device sends (id, sid), as it holds it at that moment, unasked every 10 ms, `count` times;
// on return the handler has taken them and the device what the handler derived from them.
bool Announce(BeamOnSim& on, int id, int sid, int count = 5)
{
    sim::DeviceFaults& faults = on.device->Faults();
    const int until = on.device->UnaskedValues() + count;
    faults.pushId = uint16_t(id);
    faults.pushSid = uint16_t(sid);
    faults.pushesLeft = count;
    faults.pushPeriodMs = 10;
    const bool sent = on.app.gui.RunUntil([&] { return on.device->UnaskedValues() >= until; }, 5000);
    faults.pushPeriodMs = 0;
    faults.pushesLeft = -1;
    return sent && on.SettleLoad();
}

// Another controller writes values to the device on a link of its own.
struct OtherController {
    explicit OtherController(sim::SimDevice& device) : link(device.Address(), device.Port()) {}
    OtherController& Int(int id, int sid, int value)
    {
        link.WriteInt(uint16_t(id), uint16_t(sid), value);
        return *this;
    }
    OtherController& Float(int id, int sid, float value)
    {
        link.WriteFloat(uint16_t(id), uint16_t(sid), value);
        return *this;
    }
    bool Send() { return link.IsConnected() && link.Send(); }

    testsupport::SecondLink link;
};

// Width angles no device of the three families holds: their descriptions give 3 to 60 degrees.
const float kWidthsNoDeviceHolds[] = {1e30f, -1e30f, 2147483648.0f, -2147483648.0f, 0.0f, -1.0f};
// A width every family's column is tapered for: its gains differ from element to element, so
// that a width of 0 or -1 degrees (no taper) would change them.
constexpr float kTaperedWidth = 20.0f;

class BeamValuesTest : public ::testing::TestWithParam<BeamFamily> {
protected:
    // A handler of the family on a device at host of its own net, holding the family's column at
    // width, not yet connected.
    std::unique_ptr<BeamOnSim> Made(int host, float width)
    {
        const std::string net = std::to_string(100 + GetParam().type);
        auto on = std::make_unique<BeamOnSim>(GetParam().type, "127.0." + net + "." + std::to_string(host));
        if (!on->device)
            return nullptr;
        on->PutColumn(GetParam(), width);
        return on;
    }
    // The same, connected and loaded, and steered as the column asks.
    std::unique_ptr<BeamOnSim> Connected(int host, float width = kBeamWidth)
    {
        std::unique_ptr<BeamOnSim> on = Made(host, width);
        return on && on->ConnectAndLoad() ? std::move(on) : nullptr;
    }
    // The device holds the column first + second of total (lengths as the counts make them) and
    // the handler has loaded it.
    static bool HoldColumn(BeamOnSim& on, const BeamFamily& family, int total, int first, int second)
    {
        const bool sent = OtherController(*on.device)
                              .Int(15, 21, total)
                              .Int(family.b, 16, first)
                              .Int(family.b, 26, second)
                              .Float(family.b, 17, float(first) * family.spacing)
                              .Float(family.b, 27, float(second) * family.spacing)
                              .Send();
        return sent && on.Reload();
    }
};

TEST_P(BeamValuesTest, AWidthNoDeviceHoldsSteersNothingAtConnectReloadOrReconnect)
{
    const BeamFamily& family = GetParam();
    int host = 1;
    for (const float width : kWidthsNoDeviceHolds) {
        SCOPED_TRACE(testing::Message() << "connect with a width of " << width);
        const std::unique_ptr<BeamOnSim> on = Made(host++, width);
        ASSERT_NE(on, nullptr);
        ASSERT_TRUE(on->ConnectAndLoad());
        EXPECT_EQ(SteeringWrites(*on->device), Writes{});
    }

    const std::unique_ptr<BeamOnSim> on = Connected(host, kTaperedWidth);
    ASSERT_NE(on, nullptr);
    sim::SimDevice& device = *on->device;
    std::vector<int> gains;
    for (int k = 0; k < family.elements; ++k)
        gains.push_back(DeviceHeld<int>(device, 26, 10 * (k + 1)));
    struct Path {
        const char* name;
        bool (BeamOnSim::*run)();
    };
    for (const Path path : {Path{"Reload", &BeamOnSim::Reload}, Path{"reconnect", &BeamOnSim::Reconnect}}) {
        for (const float width : kWidthsNoDeviceHolds) {
            SCOPED_TRACE(testing::Message() << path.name << " after another controller set a width of " << width);
            ASSERT_TRUE(OtherController(device).Float(family.b, 13, width).Send());
            ASSERT_TRUE(((*on).*path.run)());
            EXPECT_EQ(ArrayWrites(device), Writes{});
            EXPECT_EQ(on->FloatValue(family.b, 13), width) << "shown as the device holds it";
            for (int k = 0; k < family.elements; ++k)
                EXPECT_EQ(DeviceHeld<int>(device, 26, 10 * (k + 1)), gains[size_t(k)]) << "gain of output " << k;
            ASSERT_TRUE(OtherController(device).Float(family.b, 13, kTaperedWidth).Send());
        }
    }
}

// The device announces a width it cannot hold: nothing is steered from it, and a later change of
// the beam on the page (its steering angle) writes the change alone.
TEST_P(BeamValuesTest, AWidthAnnouncedUnaskedSteersNothingNorDoesTheNextChangeOnThePage)
{
    const BeamFamily& family = GetParam();
    const std::unique_ptr<BeamOnSim> on = Connected(20, kTaperedWidth);
    ASSERT_NE(on, nullptr);
    sim::SimDevice& device = *on->device;
    float angle = 10.0f;
    for (const float width : kWidthsNoDeviceHolds) {
        SCOPED_TRACE(testing::Message() << "a width of " << width);
        device.ClearReceived();
        device.Store().Put(sim::SimObject::Floats(family.b, 13, {width}));
        ASSERT_TRUE(Announce(*on, family.b, 13));
        EXPECT_EQ(on->FloatValue(family.b, 13), width);
        angle += 1.0f;
        on->hub.PublishValue<float>(on->handler->GetDeviceKey(), Obj(family.b, 12), {angle}, 0, nullptr);
        ASSERT_TRUE(on->SettleLoad());
        EXPECT_EQ(ArrayWrites(device), (Writes{{{family.b, 12}, 1}}));
        EXPECT_EQ(DeviceHeld<float>(device, family.b, 12), angle);
    }
}

// The device announces the first count the handler holds already (a front panel that shows it, a
// device that repeats its values): the column stays as it is, the second beam's count too, also
// one the user has just set on the page.
TEST_P(BeamValuesTest, AFirstCountAnnouncedAsTheHandlerHoldsItChangesNothing)
{
    const BeamFamily& family = GetParam();
    const int e = family.elements;
    struct Column {
        const char* what;
        int first, second;
        bool userTurnsSecondOff; // on the page, before the device announces its first count
    };
    const Column columns[] = {
        {"one beam shorter than the column", e - 4, 0, false},
        {"two beams of 4", 4, 4, false},
        {"a second beam the user turned off", e - 4, 4, true},
    };
    const std::unique_ptr<BeamOnSim> on = Connected(30);
    ASSERT_NE(on, nullptr);
    sim::SimDevice& device = *on->device;
    const uint16_t b = family.b;
    for (const Column& column : columns) {
        SCOPED_TRACE(column.what);
        ASSERT_TRUE(HoldColumn(*on, family, e, column.first, column.second));
        device.ClearReceived();
        Writes expected;
        int second = column.second;
        if (column.userTurnsSecondOff) {
            on->hub.PublishValue<int>(on->handler->GetDeviceKey(), Obj(b, 26), {0}, 0, nullptr);
            ASSERT_TRUE(on->SettleLoad());
            expected[{b, 26}] = 1;
            second = 0;
        }
        ASSERT_TRUE(Announce(*on, b, 16));
        EXPECT_EQ(ArrayWrites(device), expected);
        EXPECT_EQ(DeviceHeld<int>(device, b, 26), second);
        EXPECT_EQ(on->Value(b, 26), second);
        EXPECT_FLOAT_EQ(DeviceHeld<float>(device, b, 27), float(column.second) * family.spacing);
    }

    // A first count that differs gives the second beam the rest of the column and beam 1 its
    // length; the second beam's length stays as the device holds it.
    ASSERT_TRUE(HoldColumn(*on, family, e, e, 0));
    device.ClearReceived();
    device.Store().Put(sim::SimObject::Ints(b, 16, {4}));
    ASSERT_TRUE(Announce(*on, b, 16));
    EXPECT_EQ(DeviceHeld<int>(device, b, 16), 4);
    EXPECT_EQ(DeviceHeld<int>(device, b, 26), e - 4);
    EXPECT_FLOAT_EQ(DeviceHeld<float>(device, b, 17), 4.0f * family.spacing);
    EXPECT_FLOAT_EQ(DeviceHeld<float>(device, b, 27), 0.0f);
    const Writes writes = ArrayWrites(device);
    EXPECT_EQ(writes.count({b, 16}), 0u) << "the device holds it";
    EXPECT_EQ(writes.count({b, 27}), 0u);
    for (const auto& [key, count] : writes)
        EXPECT_EQ(count, 1) << "(" << key.first << "," << key.second << ")";
}

// A first count above the column's total or not positive becomes the total, from another
// controller (a Reload takes it) or announced by the device; so does a second count that a
// first count of the whole column leaves no room for. The outputs stay steered as they were.
TEST_P(BeamValuesTest, AFirstCountAboveTheTotalOrNotPositiveBecomesTheTotal)
{
    const BeamFamily& family = GetParam();
    const int e = family.elements;
    const uint16_t b = family.b;
    struct Case {
        const char* what;
        uint16_t sid;
        int value;
        int kept; // written in its place
    };
    const Case cases[] = {
        {"one above the total", 16, e + 1, e},   {"above the largest array", 16, 65, e},
        {"a thousand", 16, 1000, e},             {"the highest", 16, INT_MAX, e},
        {"none", 16, 0, e},                      {"a negative first count", 16, -1, e},
        {"the lowest", 16, INT_MIN, e},          {"a negative second count", 26, -1, 0},
    };
    const std::unique_ptr<BeamOnSim> on = Connected(40);
    ASSERT_NE(on, nullptr);
    sim::SimDevice& device = *on->device;
    const auto expectColumnKept = [&] {
        EXPECT_EQ(DeviceHeld<int>(device, b, 16), e);
        EXPECT_EQ(DeviceHeld<int>(device, b, 26), 0);
        EXPECT_EQ(on->Value(b, 16), e);
        EXPECT_EQ(on->Value(b, 26), 0);
        EXPECT_FLOAT_EQ(DeviceHeld<float>(device, b, 17), float(e) * family.spacing);
        for (int k = 0; k < e; ++k)
            EXPECT_EQ(DeviceHeld<int>(device, 26, 10 * (k + 1)), kBeamLevel) << "gain of output " << k;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OtherController(device).Int(b, c.sid, c.value).Send());
        ASSERT_TRUE(on->Reload());
        EXPECT_EQ(WriteCounts(device), (Writes{{{1, 100}, 1}, {{b, c.sid}, 1}}));
        expectColumnKept();

        device.ClearReceived();
        device.Store().Put(sim::SimObject::Ints(b, c.sid, {c.value}));
        ASSERT_TRUE(Announce(*on, b, c.sid, 1)); // once: a repeat could come before what the handler wrote
        EXPECT_EQ(WriteCounts(device), (Writes{{{b, c.sid}, 1}}));
        expectColumnKept();
    }
}

// The user turns the second beam off on the page: its count is written, and the Reload after finds
// the column as the device holds it and writes nothing but its load command. The second beam's
// length stays as the device holds it, as the choice left it.
TEST_P(BeamValuesTest, AReloadAfterTheUserTurnedTheSecondBeamOffWritesNothing)
{
    const BeamFamily& family = GetParam();
    const int e = family.elements;
    const uint16_t b = family.b;
    const std::unique_ptr<BeamOnSim> on = Connected(45);
    ASSERT_NE(on, nullptr);
    sim::SimDevice& device = *on->device;
    ASSERT_TRUE(HoldColumn(*on, family, e, 4, e - 4));

    device.ClearReceived();
    on->hub.PublishValue<int>(on->handler->GetDeviceKey(), Obj(b, 26), {0}, 0, nullptr);
    ASSERT_TRUE(on->SettleLoad());
    EXPECT_EQ(WriteCounts(device), (Writes{{{b, 26}, 1}}));

    ASSERT_TRUE(on->Reload());
    EXPECT_EQ(WriteCounts(device), (Writes{{{1, 100}, 1}}));
    EXPECT_EQ(DeviceHeld<int>(device, b, 16), 4);
    EXPECT_EQ(DeviceHeld<int>(device, b, 26), 0);
    EXPECT_FLOAT_EQ(DeviceHeld<float>(device, b, 17), 4.0f * family.spacing);
    EXPECT_FLOAT_EQ(DeviceHeld<float>(device, b, 27), float(e - 4) * family.spacing); // 0.8 m, 1.29 m, 0.43 m
}

// A column of more elements than the device has outputs is none it can hold: a height or tilt the
// device announces places no sections from it. A column it holds gets them placed: the first
// section's middle half its length above the column's lower end, the column's tilt.
TEST_P(BeamValuesTest, AHeightOrTiltAnnouncedPlacesNoSectionsOfAColumnTheDeviceCannotHold)
{
    const BeamFamily& family = GetParam();
    const int e = family.elements;
    const uint16_t b = family.b;
    const std::unique_ptr<BeamOnSim> on = Connected(50);
    ASSERT_NE(on, nullptr);
    sim::SimDevice& device = *on->device;
    ASSERT_TRUE(OtherController(device).Int(15, 12, 2500).Float(15, 14, 0.0f).Send());

    // Four elements more than outputs, a first section of 60.
    ASSERT_TRUE(HoldColumn(*on, family, family.outputs + 4, 60, 0));
    device.ClearReceived();
    device.Store().Put(sim::SimObject::Ints(15, 12, {3000}));
    ASSERT_TRUE(Announce(*on, 15, 12));
    device.Store().Put(sim::SimObject::Floats(15, 14, {5.0f}));
    ASSERT_TRUE(Announce(*on, 15, 14));
    EXPECT_EQ(ArrayWrites(device), Writes{}) << "a column of more elements than outputs";

    // The family's column of e elements in one section, 3 m up, tilted 5 degrees.
    ASSERT_TRUE(OtherController(device).Int(15, 12, 2500).Float(15, 14, 0.0f).Send());
    ASSERT_TRUE(HoldColumn(*on, family, e, e, 0));
    device.ClearReceived();
    device.Store().Put(sim::SimObject::Ints(15, 12, {3000}));
    ASSERT_TRUE(Announce(*on, 15, 12));
    device.Store().Put(sim::SimObject::Floats(15, 14, {5.0f}));
    ASSERT_TRUE(Announce(*on, 15, 14));
    EXPECT_EQ(ArrayWrites(device), (Writes{{{b, 11}, 1}, {{b, 15}, 1}}));
    const float middle = 3.0f + 0.5f * float(e) * family.spacing; // 3.6 m, 3.86 m, 3.43 m
    EXPECT_FLOAT_EQ(DeviceHeld<float>(device, b, 11), middle);
    EXPECT_FLOAT_EQ(DeviceHeld<float>(device, b, 15), 5.0f);
}

// Another controller sets an element total the array cannot have (beyond the device's described
// 0 to 64, beyond its outputs, below zero): the export of the array then asks for no file, writes
// none and tells the user why, and nothing is named or counted from that total. Once the device
// holds its column again, the export names the box after it and gives it one filter per element.
TEST_P(BeamValuesTest, AnExportOfATotalTheArrayCannotHaveWritesNoFileAndSaysSo)
{
    const BeamFamily& family = GetParam();
    const std::unique_ptr<BeamOnSim> on = Connected(70);
    ASSERT_NE(on, nullptr);
    libfakes::FakeFiles files;
    libfakes::TempFolder folder;
    files.folder = folder.Path();
    files.nextPath = folder.Path() + "/array";
    on->handler->SetFileServices(&files);
    for (const int total : {1000, family.outputs + 4, -1, INT_MAX}) {
        SCOPED_TRACE(total);
        ASSERT_TRUE(OtherController(*on->device).Int(15, 21, total).Send());
        ASSERT_TRUE(on->Reload());
        ASSERT_EQ(on->Value(15, 21), total) << "shown as the device holds it";
        files.prompts.clear();
        EXPECT_EQ(on->handler->ExportXGLC(), -2);
        EXPECT_TRUE(files.selectors.empty()) << "no file asked for";
        EXPECT_EQ(files.prompts,
                  std::vector<std::string>{"The device holds an element count its array cannot have: nothing was exported."});
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
    }

    // Box types and proposed names of the three families: QEM, WUX, VORQ followed by the total.
    const std::map<std::string, std::pair<std::string, std::string>> names{
        {"KELO3JUV", {"QEM", "Qem"}}, {"Morra", {"WUX", "WUX"}}, {"VORQ", {"VORQ", "VORQ"}}};
    const auto& [box, file] = names.at(family.name);
    ASSERT_TRUE(OtherController(*on->device).Int(15, 21, family.elements).Send());
    ASSERT_TRUE(on->Reload());
    EXPECT_EQ(on->handler->ExportXGLC(), 0);
    ASSERT_EQ(files.selectors.size(), 1u);
    EXPECT_EQ(files.selectors[0].fileName, file + std::to_string(family.elements));
    const std::string text = libfakes::ReadAll(folder.Path() + "/array.xglc");
    const std::string e = std::to_string(family.elements);
    EXPECT_NE(text.find("\"Box Type\", \"" + box + e + ".0\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"Internal Filters To Override\", " + e + "\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Families, BeamValuesTest, ::testing::ValuesIn(kBeamFamilies),
                         [](const auto& info) { return std::string(info.param.name); });

// The role decision of a unit ((60001, 60) = 2 from its page) sums the array's totals from the
// unit's own counts (15, 10) and (15, 11): a count no device holds (0 to 64 in every description)
// sums to no total, and none is written.
class RoleDecisionTest : public BeamValuesTest {};

TEST_P(RoleDecisionTest, TakesNoTotalFromCountsNoDeviceHolds)
{
    const BeamFamily& family = GetParam();
    const std::unique_ptr<BeamOnSim> on = Connected(60);
    ASSERT_NE(on, nullptr);
    sim::SimDevice& device = *on->device;
    const int heldAmps = DeviceHeld<int>(device, 15, 20);
    const auto decide = [&] {
        device.ClearReceived();
        on->hub.PublishValue<int>(on->handler->GetDeviceKey(), Obj(60001, 60), {2}, 0, nullptr);
        return on->SettleLoad();
    };
    for (const int count : {INT_MAX, -1, 65, INT_MIN}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(OtherController(device).Int(15, 10, count).Int(15, 11, count).Send());
        ASSERT_TRUE(on->Reload());
        ASSERT_TRUE(decide());
        const Writes writes = WriteCounts(device);
        EXPECT_EQ(writes.count({15, 20}) + writes.count({15, 21}), 0u);
        EXPECT_EQ(DeviceHeld<int>(device, 15, 20), heldAmps);
        EXPECT_EQ(DeviceHeld<int>(device, 15, 21), family.elements);
    }

    // Counts it holds: a unit of 4 amplifier channels and the column's elements, no linked unit.
    ASSERT_TRUE(OtherController(device).Int(15, 10, 4).Int(15, 11, family.elements).Send());
    ASSERT_TRUE(on->Reload());
    ASSERT_TRUE(decide());
    const Writes writes = WriteCounts(device);
    EXPECT_EQ(writes.count({15, 20}), heldAmps == 4 ? 0u : 1u);
    EXPECT_EQ(writes.count({15, 21}), 0u) << "the device holds the total";
    EXPECT_EQ(DeviceHeld<int>(device, 15, 20), 4);
    EXPECT_EQ(DeviceHeld<int>(device, 15, 21), family.elements);
}

// KELO3JUV decides no role of its own.
INSTANTIATE_TEST_SUITE_P(Families, RoleDecisionTest, ::testing::Values(kBeamFamilies[1], kBeamFamilies[2]),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
