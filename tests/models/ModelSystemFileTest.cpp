// The models' entries of the system file, written and read back for one type of every family.

#include "ModelSimSupport.h"
#include "device/GroupFakes.h"
#include "model/ObjectListXml.h"
#include "model/ObjectT.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <pugixml.hpp>

using namespace modeltests;
using model::Obj;
using models::Family;

namespace {

// The first writeable int object below 1000 whose flags pass `want`.
Obj FindInt(const model::ObjectList& list, uint32_t flagsWanted, uint32_t flagsRefused)
{
    // A wanted flag must be fully present and a single refused flag is enough to skip an object.
    // With flagsWanted 0 the first test passes for any object, so only the refused flags narrow
    // the search. The list's own order decides which match is taken.
    for (const model::ObjectO& object : list)
        if (object.id < 1000 && object.IsWriteable() && dynamic_cast<const model::ObjectT<int>*>(&object)
            && (object.flags & flagsWanted) == flagsWanted && !object.HasAny(flagsRefused))
            return object.Address();
    // Id 0 stands for "none found"; the callers assert on it, so a type list without a fitting
    // object stops the test instead of publishing to a wrong key.
    return Obj(0, 0);
}

// The start value matches none of the expected ones, so a read that leaves the variable alone
// fails the comparison.
int Value(models::ModelHandler& handler, Obj key)
{
    int value = -12345;
    handler.GetObjValueI32(handler.GetDeviceKey(), key.id, key.sid, value);
    return value;
}

// Families whose entry is expected to carry version "3" instead of the list's own version, and
// whose load logs under CDeviceHandler instead of their own class name.
bool BaseEntry(Family family)
{
    return family == Family::Kelo12 || family == Family::Kelo2S || family == Family::KELO88 || family == Family::Z6;
}

TEST(ModelSystemFile, EveryFamilyWritesItsEntryAndReadsItBack)
{
    using namespace model::ObjectFlag;
    // 117: a type the KELO3 class serves outside its main list.
    for (int type : {110, 120, 114, 99, 106, 107, 117, 124, 102, 115, 125, 116}) {
        SCOPED_TRACE(type);
        // App and hub are made anew for each type, so no value published for one type can turn up
        // in the next.
        fakes::FakeApp app{2};
        model::CDispatchBase hub;
        auto handler = MakeDescribedHandler(type, hub, app, true);
        ASSERT_NE(handler, nullptr);
        const Family family = handler->GetFamily();
        const int devid = handler->GetDeviceKey();
        const model::ObjectList& list = *hub.FindObjectList(devid);
        // One object that belongs in the entry (preset, not virtual) and one that must stay out:
        // it has none of the preset, issysparam, isvirtual and 0x2000 flags. The same pair is
        // followed through writing and reading.
        const Obj kept = FindInt(list, preset, isvirtual);
        const Obj dropped = FindInt(list, 0, preset | issysparam | isvirtual | 0x2000);
        ASSERT_NE(kept.id, 0);
        ASSERT_NE(dropped.id, 0);
        hub.PublishValue<int>(devid, kept, {3}, 0x100, nullptr);
        hub.PublishValue<int>(devid, dropped, {4}, 0x100, nullptr);
        hub.PublishValue<int>(devid, Obj(60001, 20), {2}, 0x100, nullptr);
        // The explicit length 7 keeps the three NULs after the four letters. The attribute must
        // still read "Left", so padding may not leak into the XML.
        handler->SetDeviceName(std::string("Left\0\0\0", 7), false, false);

        // The stored list is parsed on its own first, which separates a mistake in writing from
        // one in reading back.
        const std::string text = handler->SystemToXML();
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(text.c_str())) << text;
        const pugi::xml_node element = document.child("device");
        EXPECT_EQ(element.attribute("type").as_int(), type);
        EXPECT_STREQ(element.attribute("DeviceName").value(), "Left");
        const pugi::xml_node objectlist = element.child("head").child("objectlist");
        ASSERT_TRUE(objectlist) << text;
        model::ObjectList stored;
        ASSERT_EQ(model::ParseXML(stored, objectlist, -1, true), 0);
        EXPECT_EQ(stored.version, BaseEntry(family) ? "3" : list.version);
        EXPECT_NE(stored.FindObject(Obj(60001, 20).Key()), nullptr);
        EXPECT_NE(stored.FindObject(kept.Key()), nullptr);
        EXPECT_EQ(stored.FindObject(dropped.Key()), nullptr);
        EXPECT_EQ(bool(element.child("slots")), family == Family::Kelo24);

        // Both values are cleared after the entry was written. Afterwards 3 in the kept object can
        // come only from the entry, and the dropped one must stay 0; a 4 would mean it had been
        // stored after all.
        hub.PublishValue<int>(devid, kept, {0}, 0x100, nullptr);
        hub.PublishValue<int>(devid, dropped, {0}, 0x100, nullptr);
        // Capturing starts after the write, so the lines looked for below come from the load.
        device::test::LogCapture log;
        ASSERT_EQ(handler->ParseSystemXML(element), 0);
        EXPECT_EQ(Value(*handler, kept), 3);
        EXPECT_EQ(Value(*handler, dropped), 0);
        EXPECT_EQ(Value(*handler, Obj(60001, 20)), 2);
        const std::string className = BaseEntry(family) ? "CDeviceHandler" : std::string(handler->ClassName());
        EXPECT_TRUE(log.Contains(className + "::ParseSystemXML: LastPreset=2"));
        // Kelo24 writes a slots element, but its load passes over the tag with a log line and
        // still returns 0.
        if (family == Family::Kelo24) {
            EXPECT_TRUE(log.Contains("CKelo24DeviceHandler::ParseSystemXMLskipping unknown tag 'slots'"));
        }
    }
}

// Three device elements stand side by side: an empty head, no head at all, and a list whose object
// has the unknown dtype "x". The first two load as 0, the third ends with -1.
TEST(ModelSystemFile, EmptyHeadsReadWithoutChangeAndBrokenListsEndTheLoad)
{
    fakes::FakeApp app{2};
    model::CDispatchBase hub;
    auto handler = MakeDescribedHandler(120, hub, app, true);
    ASSERT_NE(handler, nullptr);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string("<d><device type=\"120\"><head/></device><device><conninfo><x/></conninfo>"
                                     "</device><device><head><objectlist><body><object id=\"26\" sid=\"10\" "
                                     "dtype=\"x\"/></body></objectlist></head></device></d>"));
    auto device = document.child("d").child("device");
    EXPECT_EQ(handler->ParseSystemXML(device), 0);
    EXPECT_EQ(handler->ParseSystemXML(device.next_sibling()), 0);
    device::test::LogCapture log;
    EXPECT_EQ(handler->ParseSystemXML(device.next_sibling().next_sibling()), -1);
    EXPECT_TRUE(log.Contains("Could not parse device preset"));
}

// A planned device's group membership lives only in its parameters: the group table and the
// channel's slot objects travel in its system entry, and a device made from that entry rebuilds
// the group from them.
TEST(ModelSystemFile, GroupTablesTravelInTheEntryOfEveryGroupingFamily)
{
    const device::DUID front(3, 1, 4, 1);
    for (int type : {110, 120, 114, 99, 107, 124, 102, 106}) {
        SCOPED_TRACE(type);
        fakes::FakeApp app{2};
        model::CDispatchBase hub;
        auto stored = MakeDescribedHandler(type, hub, app, true);
        ASSERT_NE(stored, nullptr);
        ASSERT_GE(stored->Groups().GAddAndSubscribe(front, "front", 1, device::GroupFeature::FromDevice), 0);
        // The table has to be stored before SystemToXML runs, because the entry is written from
        // the parameters and not from the live group state.
        stored->Groups().GStoreGroupTable();
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(stored->SystemToXML().c_str()));

        // The second handler gets its own app and hub, so the XML is the sole way the group can
        // reach it.
        fakes::FakeApp otherApp{2};
        model::CDispatchBase otherHub;
        auto loaded = MakeDescribedHandler(type, otherHub, otherApp, true);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->ParseSystemXML(document.child("device")), 0);
        device::GroupImportMap table;
        ASSERT_EQ(loaded->Groups().ImportVerifyInfoTable(table), 0);
        ASSERT_EQ(table.size(), 1u);
        EXPECT_EQ(table[0].first, front);
        EXPECT_EQ(table[0].second.name, "front");
        const auto& entries = loaded->Groups().GetEntries();
        // Looked up by DUID, so the check does not depend on where the group stands among the
        // entries.
        const auto joined = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.duid == front; });
        ASSERT_NE(joined, entries.end());
        EXPECT_EQ(joined->channels, std::vector<int>{0});
    }
}

} // namespace
