/*
 * Checks which values leave a model handler as packets and in which form, and what the handler
 * does with texts it receives or with writes made while no link is up. The connected tests share
 * one order: connect and load, clear the packets received so far, publish on the hub or call
 * SendWrite directly, settle, then compare the received (type, id, sub-id) triples. The other
 * tests skip the connection and look at the device info, a shown object or the log instead.
 */
#include "ConnectedModel.h"
#include "base/Log.h"
#include "model/ObjectT.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace modeltests;
using model::Obj;

namespace {

// Packet types as they appear in the received triples. A text does not always travel as kText: the
// names at (9, 8) and (100, 3) are expected as kInts, while (60, 1) is expected as kText.
constexpr int kInts = 0x19;
constexpr int kFloats = 0x21;
constexpr int kText = 0x09;

// Pads with NULs up to size but never cuts: "Name" becomes 16 chars, while the 23 letters of "A
// very long device name" stay 23.
std::vector<char> Chars(const std::string& text, size_t size = 16)
{
    std::vector<char> chars(text.begin(), text.end());
    chars.resize(std::max(size, chars.size()), '\0');
    return chars;
}

// All three parts must match, so an object sent with another packet type does not count as found.
bool Has(const std::vector<Packet>& packets, int type, int id, int sid)
{
    return std::find(packets.begin(), packets.end(), Packet{type, id, sid}) != packets.end();
}

// The first writeable float object of the device's list below id 1000.
Obj FloatObject(models::ModelHandler& handler, model::CDispatchBase& hub)
{
    for (const model::ObjectO& object : *hub.FindObjectList(handler.GetDeviceKey()))
        if (object.id < 1000 && object.IsWriteable() && dynamic_cast<const model::ObjectT<float>*>(&object))
            return object.Address();
    return Obj(0, 0);
}

} // namespace

// The publish flags decide: 0 or Force alone goes out to the device, while a value with bit 0x100
// set stays in the program.
TEST(ModelWritePathTest, PageValuesReachTheDeviceAndDeviceValuesDoNot)
{
    for (int type : {110, 106, 115, 125}) {
        SCOPED_TRACE(type);
        // Each type gets its own last number, for example 110 - 90 = 20 and 125 - 90 = 35, so the
        // four devices do not share an address.
        ConnectedModel on(type, "127.0.14." + std::to_string(type - 90));
        ASSERT_TRUE(on.ConnectAndLoad());
        models::ModelHandler& handler = on.Handler();
        const int devid = handler.GetDeviceKey();
        const Obj floats = FloatObject(handler, on.hub);
        ASSERT_NE(floats.id, 0);
        // Connecting and loading cause traffic of their own; without this the counts below would
        // include it.
        on.ClearReceived();

        // From a device page: names as four words, floats as floats.
        on.hub.PublishValue<char>(devid, Obj(9, 8), Chars("Stage Left"), 0, nullptr);
        on.hub.PublishValue<float>(devid, floats, {1.5f}, model::DispatchFlag::Force, nullptr);
        // From the device or the handler itself: not written back.
        on.hub.PublishValue<char>(devid, Obj(9, 9), Chars("FROMDEV"), 0x100, nullptr);
        // 0x900 contains the 0x100 bit, and adding Force does not lift the rule that such a value
        // is not written back.
        on.hub.PublishValue<float>(devid, floats, {2.5f}, 0x900 | model::DispatchFlag::Force, nullptr);
        // The program's own objects never reach the device.
        on.hub.PublishValue<char>(devid, Obj(60001, 28), Chars("shown"), model::DispatchFlag::Force, nullptr);
        // The checks for absent packets mean something only once the sends have gone through.
        ASSERT_TRUE(on.Settle());
        const std::vector<Packet> received = on.Received();
        EXPECT_TRUE(Has(received, kInts, 9, 8));
        // The float object was published twice, with 1.5 and 2.5. A count of exactly one shows
        // that the second value was held back, which a plain search could not.
        EXPECT_EQ(std::count(received.begin(), received.end(), Packet{kFloats, floats.id, floats.sid}), 1);
        EXPECT_FALSE(Has(received, kInts, 9, 9));
        EXPECT_FALSE(Has(received, kText, 60001, 28));
        EXPECT_FALSE(Has(received, kInts, 60001, 28));
        // The page's name also lands in the device info, without the NULs that padded it to 16
        // chars.
        EXPECT_EQ(handler.GetDeviceInfo().UserName, "Stage Left");
    }
}

TEST(ModelWritePathTest, LibraryTextsSplitIntoNameAndVersion)
{
    ConnectedModel on(110, "127.0.14.1");
    models::ModelHandler& handler = on.Handler();
    const int devid = handler.GetDeviceKey();
    struct Case {
        int sid;
        std::string text;
        std::string name;
        int version;
    };
    // The rows run in order on one handler and build on each other. "TOURLIB" takes Version from 7
    // back to 0, whereas "Y" leaves SpkVersion at the 4 that "SPK4" set. Reordering them changes
    // what they prove.
    const Case cases[] = {
        {9, "TOURLIB12", "TOURLIB", 12}, {9, "TOURLIB7", "TOURLIB", 7}, {9, "TOURLIB", "TOURLIB", 0},
        {9, "X", "X", 0},                {6, "SPK4", "SPK", 4},          {6, "Y", "Y", 4},
    };
    for (const Case& c : cases) {
        on.hub.PublishValue<char>(devid, Obj(9, uint16_t(c.sid)), Chars(c.text), 0x100, nullptr);
        const device::DeviceInfo& info = handler.GetDeviceInfo();
        EXPECT_EQ(c.sid == 9 ? info.LibName : info.SpkLib, c.name) << c.text;
        EXPECT_EQ(c.sid == 9 ? info.Version : info.SpkVersion, c.version) << c.text;
    }
}

TEST(ModelWritePathTest, PresetNamesChangeNothingWithoutALastPreset)
{
    ConnectedModel on(120, "127.0.14.2");
    models::ModelHandler& handler = on.Handler();
    const int devid = handler.GetDeviceKey();
    on.hub.PublishValue<char>(devid, Obj(9, 12), Chars("Ballad"), 0x100, nullptr);
    std::vector<char> shown;
    handler.GetObjValueChars(devid, 60001, 28, shown);
    // The text is cut at its first NUL, so an object of nothing but NULs counts as empty.
    EXPECT_EQ(std::string(shown.begin(), std::find(shown.begin(), shown.end(), '\0')), "");
}

TEST(ModelWritePathTest, BeamModelsWithoutALinkLogAsTheirModelSays)
{
    // One capture serves all rows. The counts stay apart because each row searches with its own
    // class name as prefix.
    testsupport::LogCapture log{base::LogDebug};
    struct Case {
        int type;
        const char* className;
        bool logsNoConnection;
    };
    const Case cases[] = {{106, "KELO3JUVDeviceHandler", false},
                          {115, "TARVI_MorraBeamDeviceHandler", true},
                          {125, "TARVI_VORQDeviceHandler", true}};
    for (const Case& c : cases) {
        ConnectedModel on(c.type, "127.0.14.3");
        models::ModelHandler& handler = on.Handler();
        const std::string prefix = c.className;
        // Without a link the writes still return 0; the missing connection shows in the log alone,
        // and not for each model.
        EXPECT_EQ(handler.SendWrite(26, 10, std::vector<int>{5}), 0);
        EXPECT_EQ(handler.SendWriteI32(15, 1, 1), 0);
        EXPECT_EQ(handler.SendWrite(9, 8, Chars("Name")), 0);
        EXPECT_EQ(log.Count(prefix + "::SendWrite:: sending outgain to connected device(Master)"), 1);
        // Two int writes are made, (26, 10) and (15, 1), and two error lines are expected from the
        // models that log them. The text write is counted under its own prefix.
        EXPECT_EQ(log.Count(prefix + "::SendWriteI32: ERROR NoConnection on Send"), c.logsNoConnection ? 2 : 0);
        EXPECT_EQ(log.Count(prefix + "::SendWrite<char>: "), 1);
        EXPECT_EQ(log.Count(prefix + "::SendWrite: ") >= 1, c.logsNoConnection); // object 15 at Note
    }
}

TEST(ModelWritePathTest, BeamWritesGoToTheOwnDeviceWithoutLinkedUnits)
{
    ConnectedModel on(115, "127.0.14.4");
    ASSERT_TRUE(on.ConnectAndLoad());
    models::ModelHandler& handler = on.Handler();
    on.ClearReceived();
    // Longer than the 16 chars of a name, and still expected to go out as words.
    EXPECT_EQ(handler.SendWrite(9, 8, Chars("A very long device name")), 0);
    EXPECT_EQ(handler.SendWrite(100, 3, Chars("In")), 0);
    EXPECT_EQ(handler.SendWrite(60, 1, Chars("free text")), 0);
    EXPECT_EQ(handler.SendWriteI32(26, 10, -30), 0);
    EXPECT_EQ(handler.SendWrite(70, 10, std::vector<float>{0.5f}), 0);
    ASSERT_TRUE(on.Settle());
    const std::vector<Packet> received = on.Received();
    EXPECT_TRUE(Has(received, kInts, 9, 8));
    EXPECT_TRUE(Has(received, kInts, 100, 3));
    EXPECT_TRUE(Has(received, kText, 60, 1));
    EXPECT_TRUE(Has(received, kInts, 26, 10));
    EXPECT_TRUE(Has(received, kFloats, 70, 10));
}
