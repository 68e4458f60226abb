/*
 * Checks the XML descriptions of devices, groups and virtual objects, both the plain files of the
 * source tree and the enciphered copies of the build tree. Bytes loads a file, and ReadMap
 * deciphers and parses an enciphered one with the built-in system key; the tests then look at the
 * resulting lists of objects. Plain text is read by passing an empty password. Other tests damage
 * the input, or write the lists as XML and read them again to see what survives.
 */
#include "model/DescriptionFiles.h"

#include "model/CipherKeys.h"
#include "model/ObjectListXml.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using model::Obj;

// A failed read is reported with the path but does not stop the test, since fatal ASSERT macros
// work only in functions that return void.
std::string Bytes(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(model::ReadFileBytes(path, bytes)) << path;
    return bytes;
}

std::string SourceFile(std::string_view name) { return std::string(SONVARD_SOURCE_DIR) + "/data/" + std::string(name); }
std::string ProgramFile(std::string_view name)
{
    return std::string(SONVARD_BINARY_DIR) + "/data/" + std::string(name) + model::kEncipheredSuffix;
}

// The build has to encipher its files with this same default key, or the reads through ReadMap
// fail.
const std::string kSystemKey = model::CipherKeys{}.systemKey;

model::DeviceObjectMap ReadMap(std::string_view name)
{
    model::DeviceObjectMap map;
    std::string error;
    EXPECT_EQ(model::ReadDescriptionMap(map, Bytes(ProgramFile(name)), kSystemKey, name, error), 0) << error;
    return map;
}

TEST(DescriptionFilesTest, EncipheredTwinsReadLikeThePlainFiles)
{
    for (auto name : {model::kDeviceDescriptionFile, model::kGroupDescriptionFile}) {
        model::DeviceObjectMap plain;
        std::string error;
        ASSERT_EQ(model::ReadDescriptionMap(plain, Bytes(SourceFile(name)), "", name, error), 0) << error;
        EXPECT_EQ(ReadMap(name).Dump(), plain.Dump()) << name;
        // Equal dumps alone would also pass if the build had merely copied the plain file.
        EXPECT_NE(Bytes(ProgramFile(name)), Bytes(SourceFile(name)));
    }
    model::ObjectList plain;
    model::ObjectList twin;
    std::string error;
    ASSERT_EQ(model::ReadDescriptionList(plain, Bytes(SourceFile(model::kVirtualObjectFile)), "", "virtobj.xml", error), 0);
    ASSERT_EQ(model::ReadDescriptionList(twin, Bytes(ProgramFile(model::kVirtualObjectFile)), kSystemKey, "virtobj.xml$",
                                         error),
              0);
    EXPECT_EQ(twin.Dump(true), plain.Dump(true));
    for (const auto& object : twin)
        EXPECT_TRUE(object.HasAny(model::ObjectFlag::isvirtual)) << object.name;
}

TEST(DescriptionFilesTest, DeviceTypesHoldEveryKindFlagAndGroupObject)
{
    // The program's descriptions are the model families' types.
    const auto map = ReadMap(model::kDeviceDescriptionFile);
    // The loop below admits types 99 to 126 except 100 and 103, which is 28 - 2 = 26, so with
    // distinct keys each of them occurs once.
    ASSERT_EQ(map.GetCount(), 26);
    for (int i = 0; i < map.GetCount(); ++i) {
        EXPECT_EQ(map.GetKey(i), static_cast<uint32_t>(map[i].type));
        EXPECT_TRUE(map[i].type >= 99 && map[i].type <= 126 && map[i].type != 100 && map[i].type != 103)
            << map[i].type;
    }
    // The four showcase modules of the tests hold every kind, flag and group object.
    model::DeviceObjectMap showcase;
    std::string error;
    ASSERT_EQ(model::ReadDescriptionMap(showcase, Bytes(SONVARD_SOURCE_DIR "/tests/data/showcase/dspobj.xml"), "",
                                        "dspobj.xml", error),
              0)
        << error;
    int showcases = 0;
    for (int i = 0; i < showcase.GetCount(); ++i) {
        const auto& list = showcase[i];
        // The types must run from 4101 to 4104 in the order of the map.
        EXPECT_EQ(list.type, 4101 + i);
        ++showcases;
        std::set<std::string> kinds;
        // Flags are gathered over the whole list, so the checks below ask that some object carries
        // each flag, not that one object carries them all.
        uint32_t flagsSeen = 0;
        for (const auto& object : list) {
            kinds.insert(model::DtypeName(object));
            flagsSeen |= object.flags;
        }
        // Comparing whole sets also refuses a kind that is not named here.
        EXPECT_EQ(kinds, (std::set<std::string>{"char", "string", "int", "float", "gain", "quali", "temp", "voltage"}))
            << list.name;
        EXPECT_EQ(flagsSeen & 0x7F, 0x7Fu) << list.name;
        EXPECT_TRUE(flagsSeen & model::ObjectFlag::DSPPROC);
        EXPECT_TRUE(flagsSeen & model::ObjectFlag::SPKLIB);
        EXPECT_TRUE(flagsSeen & model::ObjectFlag::GROUPING);
        EXPECT_TRUE(flagsSeen & model::ObjectFlag::in);

        EXPECT_NE(list.Find(Obj(16, 2).Key()), -1);
        EXPECT_NE(list.Find(Obj(16, 19).Key()), -1);
        EXPECT_NE(list.Find(Obj(100, 0).Key()), -1);
        EXPECT_NE(list.Find(Obj(7, 10).Key()), -1);
        const auto* slots = list.FindObject(Obj(100, 0).Key());
        ASSERT_NE(slots, nullptr);
        // The group slots of the first channel, made by copies of slot 1.
        for (uint16_t sid : {1, 5, 10, 15, 20, 25, 30, 35}) {
            const auto* slot = list.FindObject(Obj(100, sid).Key());
            ASSERT_NE(slot, nullptr) << sid;
            EXPECT_TRUE(slot->HasAny(model::ObjectFlag::GROUPING));
        }
        for (uint16_t sid = 30; sid <= 69; ++sid)
            EXPECT_NE(list.Find(Obj(50, sid).Key()), -1) << sid;
        EXPECT_NE(list.Find(Obj(20, 10).Key()), -1);
        EXPECT_NE(list.Find(Obj(22, 10).Key()), -1);
        EXPECT_NE(list.Find(Obj(24, 10).Key()), -1);
    }
    EXPECT_EQ(showcases, 4);
}

TEST(DescriptionFilesTest, GroupTypesHoldTheGroupObjects)
{
    auto map = ReadMap(model::kGroupDescriptionFile);
    for (uint32_t type : {1102u, 1103u}) {
        model::ObjectList* list = map.FindList(type);
        ASSERT_NE(list, nullptr) << type;
        std::vector<Obj> expected = {Obj(62003, 1), Obj(62003, 2), Obj(62003, 6), Obj(62003, 10), Obj(62003, 11),
                                     Obj(62003, 12), Obj(62003, 14)};
        // Four runs of seven sids, 10 to 37, which with the 7 addresses above and the 4 below
        // makes 39.
        for (uint16_t sid = 10; sid < 10 + 4 * 7; ++sid)
            expected.push_back(Obj(62010, sid));
        for (uint16_t sid = 10; sid <= 13; ++sid)
            expected.push_back(Obj(61032, sid));
        for (Obj address : expected) {
            const auto* object = list->FindObject(address.Key());
            ASSERT_NE(object, nullptr) << address.id << "/" << address.sid;
            EXPECT_TRUE(object->HasAny(model::ObjectFlag::GROUPING));
        }
        EXPECT_EQ(model::BytesToString(list->FindObjectT<char>(Obj(62003, 2).Key())->data), "GROUP");
        EXPECT_EQ(list->FindObjectT<int>(Obj(62003, 14).Key())->GetCount(), 30);
        // Equal sizes mean that no object in the list lacks the GROUPING flag.
        EXPECT_EQ(list->Select(model::ObjectFlag::GROUPING, 0, 0).size(), static_cast<size_t>(list->GetCount()));
    }
}

// The group gain is tenths of a decibel, a gain value that pages show in decibels. A system file
// holds the same gain whether an earlier release stored it as a plain number or this one as
// decibels, and it keeps it when written and read again.
TEST(DescriptionFilesTest, TheGroupGainReadsTheSameFromEveryStoredForm)
{
    auto map = ReadMap(model::kGroupDescriptionFile);
    for (uint32_t type : {1102u, 1103u}) {
        SCOPED_TRACE(type);
        const model::ObjectList& described = *map.FindList(type);
        const uint32_t gainKey = Obj(62003, 10).Key();
        EXPECT_EQ(described.FindObject(gainKey)->dtype, model::DtypeGain);
        // Reads one object element over a fresh copy of the described group, so neither form sees
        // the result of the other. The value is returned as a copy because group ends with the
        // call.
        auto gainAfterReading = [&](const std::string& element) {
            model::ObjectList group = described;
            pugi::xml_document document;
            EXPECT_TRUE(document.load_string(("<objectlist><body>" + element + "</body></objectlist>").c_str()));
            EXPECT_EQ(model::ParseXML(group, document.child("objectlist"), -1, false), 0);
            return group.FindObjectT<int>(gainKey)->data;
        };
        // The plain number -224 is already in tenths, that is -22.4 dB, so it must arrive
        // unchanged.
        EXPECT_EQ(gainAfterReading("<object name=\"Group Gain\" id=\"62003\" sid=\"10\" dtype=\"int\"><count>1</count>"
                                   "<initial><int>-224</int></initial></object>"),
                  std::vector<int>{-224});
        model::ObjectList written = described;
        // The value is set before writing, so the text produced below carries -224 in the form
        // this release stores.
        written.FindObjectT<int>(gainKey)->data = {-224};
        const std::string text = model::DescriptionToXML(written, model::ObjectFlag::GROUPING, false, false);
        const size_t at = text.find("id=\"62003\" sid=\"10\"");
        ASSERT_NE(at, std::string::npos);
        // Searching backwards from the address finds the start of its own tag; the end is moved
        // past the closing tag so the cut piece is complete XML.
        const size_t begin = text.rfind("<object", at);
        const size_t end = text.find("</object>", at) + std::string("</object>").size();
        EXPECT_EQ(gainAfterReading(text.substr(begin, end - begin)), std::vector<int>{-224}) << text.substr(begin, end - begin);
    }
}

TEST(DescriptionFilesTest, WrongKeysAndDamagedFilesAreReportedAndChangeNothing)
{
    const std::string twin = Bytes(ProgramFile(model::kDeviceDescriptionFile));
    struct Row {
        std::string bytes;
        std::string password;
    };
    // Wrong keys, no key, a file cut in half, plain text that gets deciphered, a password that is
    // too short, and no bytes: each gives the same message, so a caller cannot tell a wrong key
    // from a damaged file.
    const Row rows[] = {
        {twin, "another-key-17chr"},
        {twin, "NVA-NORDKLANG4728"},
        {twin, ""},
        {twin.substr(0, twin.size() / 2), kSystemKey},
        {Bytes(SourceFile(model::kDeviceDescriptionFile)), kSystemKey},
        {twin, "short"},
        {"", kSystemKey},
    };
    for (const auto& row : rows) {
        model::DeviceObjectMap map;
        // A title set beforehand shows whether a failed read touched the map; a half-filled map
        // would also show in the count.
        map.title = "before";
        std::string error;
        EXPECT_EQ(model::ReadDescriptionMap(map, row.bytes, row.password, "dspobj.xml$", error), -1) << row.password;
        EXPECT_EQ(error, "Could not parse dspobj.xml$");
        EXPECT_EQ(map.GetCount(), 0);
        EXPECT_EQ(map.title, "before");
    }
    model::ObjectList list;
    std::string error;
    // Well-formed XML can still be refused: this object has the dtype 'x' and no sid, and nothing
    // of it may reach the list.
    EXPECT_EQ(model::ReadDescriptionList(list, "<root><objectlist><body><object id='1' dtype='x'/></body></objectlist></root>",
                                         "", "virtobj.xml", error),
              -1);
    EXPECT_EQ(error, "Could not parse virtobj.xml");
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(DescriptionFilesTest, FuzzSeedsAreReadableDescriptions)
{
    const std::string dir = std::string(SONVARD_SOURCE_DIR) + "/fuzz/corpus/fuzz_description/";
    model::DeviceObjectMap library;
    std::string error;
    ASSERT_EQ(model::ReadDescriptionMap(library, Bytes(dir + "library.xml"), "", "library.xml", error), 0);
    // These counts are tied to library.xml, so adding a list, or an object to its first list,
    // means changing them here.
    EXPECT_EQ(library.GetCount(), 2);
    EXPECT_EQ(library[0].GetCount(), 9);
    model::ObjectList list;
    EXPECT_EQ(model::ReadDescriptionList(list, Bytes(dir + "virtobj.xml"), "", "virtobj.xml", error), 0);
}

TEST(DescriptionFilesTest, DescriptionsWrittenAndReadAgainAreEqual)
{
    auto map = ReadMap(model::kDeviceDescriptionFile);
    model::DeviceObjectMap back;
    ASSERT_EQ(model::ParseXML(back, model::ToXML(map, -1, true), -1, nullptr, true), 0);
    // Equal counts are asserted first because the loops index both sides with the same numbers.
    ASSERT_EQ(back.GetCount(), map.GetCount());
    for (int i = 0; i < map.GetCount(); ++i) {
        ASSERT_EQ(back[i].GetCount(), map[i].GetCount());
        EXPECT_EQ(back[i].Dump(), map[i].Dump());
        for (int k = 0; k < map[i].GetCount(); ++k) {
            // The writer leaves out the bound of variable counts; everything else comes back.
            map[i][k].maxdatacount = -1;
            const bool same = back[i][k].Dump() == map[i][k].Dump();
            EXPECT_TRUE(same) << back[i][k].Dump() << map[i][k].Dump();
        }
    }
}

} // namespace
