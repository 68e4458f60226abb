// Unique device names: the free-name test, free default names, the kept form of a name and the
// renaming run, as tables over a small set of named devices; then the device map's own names
// (the shown-name objects of real model handlers) and a run over 250 devices.

#include "shell/AutoRenamer.h"

#include "QuietDeviceWindow.h"
#include "base/Log.h"
#include "device/CDeviceHandler.h"
#include "device/DeviceFakes.h"
#include "model/CDispatchBase.h"
#include "models/ModelSimSupport.h"
#include "shell/DeviceSystem.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

namespace {

using shell::AutoRenamer;
using shell::RenameMode;
using shell::RenameOptions;

// Devices by name; a device whose name object is unreadable has no shown name.
class NameTable final : public shell::NamedDevices {
public:
    // The name is kept even when readable is false: ListDevices still gives it, while
    // ReadShownName refuses it.
    struct Device {
        std::string name;
        bool physical = false;
        bool readable = true;
    };

    // Ids run from 1 in the order given, so device n sits at index n - 1. The other methods rely
    // on this, and the tables below name devices by that position.
    explicit NameTable(std::vector<Device> devices)
    {
        for (size_t i = 0; i < devices.size(); ++i)
            devices_.push_back({int(i) + 1, devices[i]});
    }

    std::vector<shell::NamedDevice> ListDevices() override
    {
        std::vector<shell::NamedDevice> list;
        for (const auto& [devid, device] : devices_)
            list.push_back({devid, device.physical, device.name});
        return list;
    }
    // Leaves name untouched when it returns false. An id outside the table makes at() throw, so
    // the row with asker 99 passes only as long as the renamer never reads that device's name
    // here.
    bool ReadShownName(int devid, std::string& name) override
    {
        const Device& device = devices_.at(size_t(devid - 1)).second;
        if (device.readable)
            name = device.name;
        return device.readable;
    }
    // Counts every write, even of an equal name, so renames can be held against the number of
    // changes a report gives.
    void SetDeviceName(int devid, const std::string& name) override
    {
        devices_.at(size_t(devid - 1)).second.name = name;
        ++renames;
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : devices_)
            names.push_back(entry.second.name);
        return names;
    }

    int renames = 0;

private:
    std::vector<std::pair<int, Device>> devices_;
};

// The initializer stops after physical, so readable keeps its default of true.
NameTable::Device Planned(std::string name) { return {std::move(name), false}; }
NameTable::Device Real(std::string name) { return {std::move(name), true}; }

// A name is free when no other device shows it. The comparison heeds case, the asking device is
// left out of it, and with ignorePhysical a real device's name does not count against a planned
// one.
TEST(AutoRenameTest, FreeNames)
{
    struct Case {
        const char* what;
        std::vector<NameTable::Device> devices;
        std::string name;
        // The device asking. Without a value it stands for a device not yet in the table, which
        // has no name of its own to leave out, so "Amp" is taken even when only one device shows
        // it.
        std::optional<int> devid;
        bool ignorePhysical;
        bool free;
    } cases[] = {
        {"an empty name is never free", {}, "", 1, false, false},
        {"a name nobody shows", {Planned("Amp")}, "Sub", 1, false, true},
        {"its own name", {Planned("Amp"), Planned("Sub")}, "Amp", 1, false, true},
        {"another device's name", {Planned("Amp"), Planned("Sub")}, "Sub", 1, false, false},
        {"a new device may take no shown name", {Planned("Amp")}, "Amp", std::nullopt, false, false},
        {"names differ in case", {Planned("Amp"), Planned("amp")}, "AMP", 1, false, true},
        {"a real device's name for a planned one, ignored", {Planned("A"), Real("Amp")}, "Amp", 1, true, true},
        {"a real device's name for a planned one", {Planned("A"), Real("Amp")}, "Amp", 1, false, false},
        {"two planned devices, ignored or not", {Planned("A"), Planned("Amp")}, "Amp", 1, true, false},
        {"an unreadable name is invisible", {Planned("A"), {"Amp", false, false}}, "Amp", 1, false, true},
        {"an unknown asker with the ignore option", {Real("Amp")}, "Amp", 99, true, true},
    };
    for (const Case& c : cases) {
        // A new table and renamer for each row, so neither names nor options carry over from the
        // row before.
        NameTable table(c.devices);
        AutoRenamer renamer(table);
        RenameOptions options;
        options.ignorePhysical = c.ignorePhysical;
        renamer.SetOptions(options);
        EXPECT_EQ(renamer.IsDeviceNameFree(c.name, c.devid), c.free) << c.what;
    }
}

// The number after the default name counts up from 0 and the first gap is used: with DEVICE0 and
// DEVICE2 taken the result is DEVICE1, not DEVICE3.
TEST(AutoRenameTest, FreeDefaultNamesCountUpAndGiveUpAfterAThousand)
{
    NameTable table({Planned("DEVICE0"), Planned("DEVICE2"), Planned("AMP0")});
    AutoRenamer renamer(table);
    std::string name = "unchanged";
    ASSERT_TRUE(renamer.GetFreeDeviceName(name));
    EXPECT_EQ(name, "DEVICE1");
    renamer.SetDefaultName("AMP");
    ASSERT_TRUE(renamer.GetFreeDeviceName(name));
    EXPECT_EQ(name, "AMP1");

    // Takes every name the search can try, DEVICE0 up to kDefaultNameTries - 1. The search then
    // fails and must leave the caller's string as it was.
    std::vector<NameTable::Device> all;
    for (int k = 0; k < AutoRenamer::kDefaultNameTries; ++k)
        all.push_back(Planned("DEVICE" + std::to_string(k)));
    NameTable full(all);
    AutoRenamer exhausted(full);
    name = "unchanged";
    EXPECT_FALSE(exhausted.GetFreeDeviceName(name));
    EXPECT_EQ(name, "unchanged");
}

// A kept name is the old one, cut before any "#" and to at most 14 characters, plus "#" and one
// digit, which makes 16 at the longest.
TEST(AutoRenameTest, KeptNamesGainAnIndexWithinSixteenCharacters)
{
    // The 16-letter name is cut to ABCDEFGHIJKLMN, and all ten names from that stem are taken. The
    // search then drops one more letter and starts again at 0, which gives ABCDEFGHIJKLM#0 with 15
    // characters.
    std::vector<NameTable::Device> fullRound{Planned("ABCDEFGHIJKLMNOP")};
    for (int k = 0; k < 10; ++k)
        fullRound.push_back(Planned("ABCDEFGHIJKLMN#" + std::to_string(k)));
    struct Case {
        const char* what;
        std::vector<NameTable::Device> devices; // the device renamed is the first
        std::string name;
        // The index is looked for from 0 and does not go on from the old one: "Stage  #3" becomes
        // "Stage#0". "Bad$Name" loses its whole stem, and with "#0" taken "#1" is left.
        std::string kept;
    } cases[] = {
        {"first index", {Planned("Amp"), Planned("Amp")}, "Amp", "Amp#0"},
        {"next free index", {Planned("Amp"), Planned("Amp"), Planned("Amp#0")}, "Amp", "Amp#1"},
        {"an indexed name moves on", {Planned("Amp#0"), Planned("Amp#0")}, "Amp#0", "Amp#1"},
        {"16 characters are cut to 14", {Planned("x"), Planned("ABCDEFGHIJKLMNOP")}, "ABCDEFGHIJKLMNOP",
         "ABCDEFGHIJKLMN#0"},
        // A "#" past the 14th character would make a name of 17.
        {"a late # is cut too", {Planned("x")}, "ABCDEFGHIJKLMNO#", "ABCDEFGHIJKLMN#0"},
        {"all ten indexes taken: one character less", fullRound, "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLM#0"},
        {"a character not allowed leaves only the index", {Planned("x"), Planned("#0")}, "Bad$Name", "#1"},
        {"blanks before the cut go", {Planned("x")}, "Stage  #3", "Stage#0"},
    };
    for (const Case& c : cases) {
        NameTable table(c.devices);
        AutoRenamer renamer(table);
        std::string name = c.name;
        // KeepName overwrites the string it is given. It makes an indexed name whether or not the
        // old one clashes: "Stage  #3" changes although the other device shows "x".
        EXPECT_TRUE(renamer.KeepName(name, 1)) << c.what;
        EXPECT_EQ(name, c.kept) << c.what;
        EXPECT_LE(name.size(), size_t(AutoRenamer::kMaxNameLength)) << c.what;
    }
}

// Of devices with equal names the one listed first keeps its name and each later one gets a new
// one. The mode and ignorePhysical decide which devices take part and which count as partners of a
// clash.
TEST(AutoRenameTest, RenamingRunKeepsTheFirstOfEqualNames)
{
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        std::vector<NameTable::Device> devices;
        // Filled in the order mode, keepName, ignorePhysical. With keepName a clash gives
        // "Stage#0", without it "DEVICE0"; an empty name gets a default name even with keepName
        // set, as the third row shows.
        RenameOptions options;
        Names after;
        int changes;
    } cases[] = {
        {"keep filename", {Planned("Stage"), Planned("Stage"), Planned("Stage")}, {}, {"Stage", "Stage#0", "Stage#1"}, 2},
        {"default names", {Planned("Stage"), Planned("Stage"), Planned("Stage")}, {RenameMode::VirtualAndReal, false, false},
         {"Stage", "DEVICE0", "DEVICE1"}, 2},
        {"empty names get default names", {Planned(""), Planned("DEVICE0"), Real("")}, {}, {"DEVICE1", "DEVICE0", "DEVICE2"}, 2},
        {"case makes names differ", {Planned("Amp"), Planned("amp")}, {}, {"Amp", "amp"}, 0},
        {"virtual only: a real device is no partner",
         {Real("Amp"), Planned("Amp"), Planned("Amp")},
         {RenameMode::VirtualOnly, true, false},
         {"Amp", "Amp", "Amp#0"},
         1},
        {"real only", {Real("Amp"), Planned("Amp"), Real("Amp")}, {RenameMode::RealOnly, true, false}, {"Amp", "Amp", "Amp#0"}, 1},
        {"planned and real may share a name",
         {Real("Amp"), Planned("Amp"), Planned("Amp")},
         {RenameMode::VirtualAndReal, true, true},
         {"Amp", "Amp", "Amp#0"},
         1},
    };
    for (const Case& c : cases) {
        NameTable table(c.devices);
        AutoRenamer renamer(table);
        renamer.SetOptions(c.options);
        // Despite its name this call does the renaming itself: it writes the new names through
        // SetDeviceName and reports what it did.
        const shell::RenameReport report = renamer.AreDeviceNamesOk();
        EXPECT_EQ(table.Names(), c.after) << c.what;
        EXPECT_EQ(report.changes, c.changes) << c.what;
        EXPECT_TRUE(report.notRenamed.empty()) << c.what;
    }
}

// Two devices need a new name and no default name is left: the first, with an empty name, and the
// last, whose "Amp" clashes with the one before it. Both must be listed by id, with neither a
// change counted nor a name written.
TEST(AutoRenameTest, ADeviceWithoutAFreeNameIsReportedNotCounted)
{
    std::vector<NameTable::Device> devices{Planned("")};
    for (int k = 0; k < AutoRenamer::kDefaultNameTries; ++k)
        devices.push_back(Planned("DEVICE" + std::to_string(k)));
    devices.push_back(Planned("Amp"));
    devices.push_back(Planned("Amp"));
    NameTable table(devices);
    AutoRenamer renamer(table);
    RenameOptions options;
    // Needed for the last device to fail: with keepName it could become "Amp#0" and only the first
    // would be reported.
    options.keepName = false;
    renamer.SetOptions(options);
    const shell::RenameReport report = renamer.AreDeviceNamesOk();
    EXPECT_EQ(report.changes, 0);
    EXPECT_EQ(report.notRenamed, (std::vector<int>{1, int(devices.size())}));
    EXPECT_EQ(table.renames, 0) << "nothing is written for a device that keeps its name";
}

TEST(AutoRenameTest, RunOverTwoHundredFiftyDevicesLeavesEveryNameUnique)
{
    std::vector<NameTable::Device> devices;
    // Every fifth device repeats a low number: devices at 0, 4 and 9 are all "Amp 0", those at 44
    // and 49 both "Amp 4". That leaves 45 devices whose name an earlier one already has.
    for (int i = 0; i < 250; ++i)
        devices.push_back(i % 5 == 4 ? Planned("Amp " + std::to_string(i / 10)) : Planned("Amp " + std::to_string(i)));
    NameTable table(devices);
    AutoRenamer renamer(table);
    const shell::RenameReport report = renamer.AreDeviceNamesOk();
    const auto names = table.Names();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    // The report must agree with the writes the table saw, and the check after it makes sure that
    // the run had clashes to solve at all.
    EXPECT_EQ(report.changes, table.renames);
    EXPECT_GT(report.changes, 0);
    for (const std::string& name : names)
        EXPECT_LE(name.size(), size_t(AutoRenamer::kMaxNameLength)) << name;
}

// The device map's names: planned model handlers whose shown-name objects the renamer reads.
struct DeviceNamesTest : ::testing::Test {
    DeviceNamesTest()
    {
        // The hub needs its type lists before Add creates a device. The members are built by the
        // time this body runs, so filling them here is early enough.
        hub.GetTypeLists() = modeltests::DescribedTypes();
        // The log level is global to the process: it is kept here and put back by the destructor,
        // so tests that run later see the level they expect.
        level = base::GetLogLevel();
        base::SetLogLevel(0);
    }
    ~DeviceNamesTest() override { base::SetLogLevel(level); }

    // Gives the new device's id, or -1 when adding fails. The id is read from info only after
    // GUI_AddDevice has returned, since that call fills it in.
    int Add(int type, const std::string& name)
    {
        device::DeviceInfo info;
        info.Type = type;
        info.UserName = name;
        return system.GUI_AddDevice(info, true) == 0 ? info.devid : -1;
    }
    // Reads the shown name through the same kind of object the renamer uses and cuts it at the
    // first zero byte; without one the whole buffer is the name.
    std::string Shown(int devid)
    {
        std::vector<char> chars;
        system.FindDeviceHandler(devid)->GetObjValueChars(devid, 60001, 15, chars);
        return std::string(chars.begin(), std::find(chars.begin(), chars.end(), '\0'));
    }

    fakes::FakeApp app{2};
    model::CDispatchBase hub;
    shelltests::QuietDeviceWindow window;
    // Must stay below hub, app and window: it is built from them, and members are built in the
    // order they are declared and destroyed in reverse.
    shell::DeviceSystem system{hub, app.Services(), window};
    int level = 0;
};

// Follows one rename through the device map: the handler's user name, the shown-name object and
// the device's own name object must all agree afterwards.
TEST_F(DeviceNamesTest, TheDeviceMapRenamesThroughItsHandlersNameObjects)
{
    const int first = Add(120, "Stage");
    const int second = Add(110, "Stage");
    const int unnamed = Add(116, "");
    EXPECT_EQ(system.FindDeviceHandler(unnamed)->GetUserName(), "DEVICE0") << "new devices get a free default name";

    // Another device's shown name is taken; the asking device's own is not.
    EXPECT_FALSE(system.Names().IsDeviceNameFree("DEVICE0", first));
    EXPECT_TRUE(system.Names().IsDeviceNameFree("DEVICE0", unnamed));

    const shell::RenameReport report = system.Names().AreDeviceNamesOk();
    // Only the second "Stage" clashes; "DEVICE0" was already made unique when that device was
    // added.
    EXPECT_EQ(report.changes, 1);
    device::CDeviceHandler* renamed = system.FindDeviceHandler(second);
    EXPECT_EQ(renamed->GetUserName(), "Stage#0");
    EXPECT_EQ(Shown(second), "Stage#0");
    std::vector<char> deviceName;
    renamed->GetObjValueChars(second, 9, 8, deviceName);
    EXPECT_EQ(std::string(deviceName.data()), "Stage#0") << "the device's own name object follows";
    EXPECT_EQ(Shown(first), "Stage");

    // The new default name serves devices added from now on, and its count starts at 0 again:
    // "AMP0".
    system.SetDefaultDeviceName("AMP");
    EXPECT_EQ(system.FindDeviceHandler(Add(120, ""))->GetUserName(), "AMP0");
}

} // namespace
