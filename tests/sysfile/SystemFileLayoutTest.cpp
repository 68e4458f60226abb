// A system file byte for byte against its golden file: two planned devices, one of them with
// the model entry and its slots, an empty group and the designer's layout; and the golden file
// loaded and saved again unchanged.

#include "SystemFixture.h"
#include "support/GoldenFiles.h"

#include "device/CDefaultGroupHandler2.h"
#include "device/CDeviceHandler.h"
#include "model/ObjectListXml.h"
#include "sysfile/SystemFile.h"

#include <gtest/gtest.h>

namespace systests {
namespace {

// A small description of a device type: values of every kind, stored (preset or system
// parameter) or not, and a group slot object.
std::string DeviceDescription(int type, const std::string& name)
{
    // Both device types share this body and differ in type and name alone. Gain fills its count of
    // 5 with four times -15 and one 0, so a run of equal values and a single one stand side by
    // side. Label holds an ampersand, which has to be escaped again when it is written. Meter has
    // neither a preset nor a system parameter mark.
    return "<root><objectlist><head><deviceinfo><type>" + std::to_string(type) + "</type><name>" + name +
           "</name></deviceinfo><version>5</version></head><body>"
           R"(<object name="Gain" id="26" sid="10" dtype="int"><readable/><writeable/><preset/><count>5</count>
                <min><int>-800</int></min><max><int>120</int></max>
                <initial><multiple count="4"><int>-15</int></multiple><int>0</int></initial></object>
              <object name="Level" id="20" sid="10" dtype="gain"><readable/><writeable/><preset/><count>1</count>
                <initial><float>-3.5</float></initial></object>
              <object name="Q" id="50" sid="11" dtype="quali"><readable/><writeable/><preset/><count>1</count>
                <initial><float>0.707</float></initial></object>
              <object name="Trim" id="41" sid="100" dtype="float"><readable/><writeable/><preset/><count>2</count>
                <initial><float>0.1</float><float>-2</float></initial></object>
              <object name="Mode" id="6" sid="8" dtype="int"><readable/><writeable/><sysparam/><count>1</count>
                <initial><int>2</int></initial></object>
              <object name="Label" id="9" sid="6" dtype="string"><readable/><writeable/><sysparam/><count>16</count>
                <initial><string>Main &amp; Fill</string></initial></object>
              <object name="Meter" id="48" sid="104" dtype="float"><readable/><count>1</count></object>
              <object name="Slot" id="100" sid="1" dtype="int"><readable/><writeable/><mark m="32"/><count>4</count>
                <initial><int>-1</int></initial></object>
              <object name="Last preset" id="60001" sid="20" dtype="int"><preset/><count>1</count></object>
            </body></objectlist></root>)";
}

std::string GroupDescription()
{
    // The objects differ in what they carry: Name has no initial value, Gain and Band type have
    // different marks, and Shown is readable with no mark at all.
    return R"(<root><objectlist><head><deviceinfo><type>1102</type><name>Group1CH</name></deviceinfo></head><body>
              <object name="Name" id="62003" sid="2" dtype="string"><readable/><writeable/><mark m="32"/>
                <count>16</count></object>
              <object name="Gain" id="62003" sid="10" dtype="int"><readable/><writeable/><mark m="32"/>
                <count>1</count><initial><int>-60</int></initial></object>
              <object name="Band type" id="62010" sid="10" dtype="int"><readable/><writeable/><mark m="1"/>
                <count>1</count><initial><int>3</int></initial></object>
              <object name="Shown" id="62003" sid="6" dtype="int"><readable/><count>1</count></object>
            </body></objectlist></root>)";
}

// Parses a description into a list that the fixture later copies for each device or group of that
// type, so values changed on a device don't reach the registered list. The check on loading is an
// EXPECT because a gtest ASSERT can't be used in a function that returns a value.
model::ObjectList Described(const std::string& text)
{
    model::ObjectList list;
    EXPECT_EQ(model::LoadXML(list, text, -1, true), 0);
    list.SetDirty(-1, 0);
    return list;
}

class SystemFileLayoutTest : public ::testing::Test {
protected:
    // The types must be registered before a device or group is added, because the fixture looks
    // here first and falls back to the program's own descriptions otherwise. With its own types
    // the golden file doesn't change when the product descriptions do.
    SystemFileLayoutTest()
    {
        system.deviceTypes.emplace(110, Described(DeviceDescription(110, "NV-P12")));
        system.deviceTypes.emplace(112, Described(DeviceDescription(112, "NV-P24")));
        system.groupTypes.emplace(int(device::kGroupType1Ch), Described(GroupDescription()));
    }

    // The saved text with the device and group keys, which every run gives anew, as "KEY".
    std::string Saved()
    {
        std::string text = file.SaveSystemFile(true);
        // The 5 is the length of the opening tag. With the tag at 0 and a key of four characters,
        // the closing tag stands at 9, and 9 - 0 - 5 = 4 characters are replaced. The next search
        // starts one past the tag just handled, or it would find the same one forever.
        for (size_t at = text.find("<uid>"); at != std::string::npos; at = text.find("<uid>", at + 1))
            text.replace(at + 5, text.find("</uid>", at) - at - 5, "KEY");
        return text;
    }

    // Must stay above the file object, which is built with references to it and has to be
    // destroyed first.
    FakeSystem system;
    sysfile::SystemFile file{system, system};
};

TEST_F(SystemFileLayoutTest, SavedSystemMatchesItsGoldenFileAndLoadsAsItIs)
{
    ASSERT_GE(system.AddPlanned(110, "stage left"), 0);
    // The ampersand and the quotes would break the attribute they are written to if they were not
    // escaped.
    ASSERT_GE(system.AddPlanned(112, "fill & \"delay\""), 0);
    device::GroupInfo group;
    group.Type = device::kGroupType1Ch;
    group.TypeName = "Group1CH";
    group.UserName = "front";
    ASSERT_EQ(system.GUI_AddGroup(group), 0);
    // Stands for the designer's layout: the fixture writes one element per name and reads the
    // names back on loading.
    system.tiles = {"rack A"};
    golden::ExpectGolden("system.dsy", Saved());

    // The golden text has the word KEY where the keys were, and must load completely all the same.
    // The two devices and the group from above are still present at this point; if loading added
    // to them instead of replacing them, the text saved next would hold four devices and differ
    // from the golden file.
    const sysfile::SystemLoadReport report = file.LoadSystem(golden::ReadGolden("system.dsy"));
    EXPECT_TRUE(report.IsComplete()) << report.Message();
    EXPECT_EQ(report.devicesAdded, 2);
    EXPECT_EQ(report.groupsAdded, 1);
    EXPECT_EQ(golden::FirstDifference(Saved(), golden::ReadGolden("system.dsy")), "");
}

} // namespace
} // namespace systests
