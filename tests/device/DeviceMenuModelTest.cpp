/*
 * Checks the device menu by flattening the built entry list into one string and comparing it with
 * a literal, so the order, separators and enabled flags of a whole menu are tested together. Each
 * case starts from a planned device and changes only the flags it is about. Image and translation
 * flags do not show in that string, so a second test reads them from the entries directly.
 */
#include "device/DeviceMenuModel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using device::DeviceMenuAction;
using device::DeviceMenuState;

// The menu as one line: texts, "|" for separators, "*" marks a disabled entry, "(model)" the
// models' own entries.
std::string Layout(const DeviceMenuState& state)
{
    std::string text;
    for (const auto& entry : device::BuildDeviceMenu(state)) {
        // The comma goes in before an entry, so none trails at the end; two separators in a row
        // show up as "|,|".
        if (!text.empty())
            text += ",";
        if (entry.action == DeviceMenuAction::Separator)
            text += "|";
        else if (entry.action == DeviceMenuAction::ModelEntries)
            text += "(model)";
        else
            text += std::string(entry.enabled ? "" : "*") + entry.text;
    }
    return text;
}

// Fields not set here keep the defaults of DeviceMenuState, so a changed default can alter the
// expected layout of several cases.
DeviceMenuState Planned(bool tileMenu)
{
    DeviceMenuState s;
    s.tileMenu = tileMenu;
    s.type = 110;
    s.isVirtual = true;
    return s;
}

TEST(DeviceMenuModel, EntriesFollowTheDeviceStateAndTheUserMode)
{
    struct Case {
        const char* name;
        DeviceMenuState state;
        const char* layout;
    };
    // Type 99 outweighs the flags: debug, manufacturer and in-system are all on, yet the short
    // menu is expected, with Set DeviceType disabled.
    DeviceMenuState unknown = Planned(true);
    unknown.type = 99;
    unknown.debugMode = true;
    unknown.manufacturerMode = true;
    unknown.inSystem = true;
    DeviceMenuState connected = Planned(true);
    connected.isVirtual = false;
    connected.connected = true;
    connected.inSystem = true;
    connected.manufacturerMode = true;
    connected.libraryUser = true;
    connected.hasSpeakers = true;
    // Copied from the connected case to show what the cleared flags take away: Repush becomes
    // Reload, and Set DeviceType, Preset Library and the speaker entries go, although hasSpeakers
    // is still true.
    DeviceMenuState reload = connected;
    reload.inSystem = false;
    reload.manufacturerMode = false;
    reload.libraryUser = false;
    reload.userCanEditPresetLibrary = false;
    // Neither virtual nor connected, so the menu ends in Reconnect. The speaker entries are absent
    // even with hasSpeakers set, and two separators in a row are expected where they would stand.
    DeviceMenuState lost = Planned(false);
    lost.isVirtual = false;
    lost.hasSpeakers = true;
    lost.inNoGroup = false;
    const Case cases[] = {
        {"type 99", unknown, "Edit,Show Info,Edit Objects,|,*Set DeviceType,Remove Device"},
        {"planned, tile", Planned(true),
         "Edit,|,Remove Device,Clear Group Param,|,Export Preset to File,Import Preset from File,Preset Library,|,"
         "Export Device Setting,Import Device Setting,|,*Inverte Direction,(model)"},
        {"planned, file menu", Planned(false),
         "Edit,|,Remove Device,Clear Group Param,|,Export Preset to File,Import Preset from File,Preset Library,|,"
         "Export Device Setting,Import Device Setting"},
        {"connected in system", connected,
         "Edit,|,Remove Device,|,Export Preset to File,Import Preset from File,Preset Library,|,Export Speaker to File,"
         "Speaker Manager,Speaker Library,|,Export Device Setting,Import Device Setting,|,*Inverte Direction,|,Repush,"
         "*Set DeviceType,Disconnect,|,Update Firmware,(model)"},
        {"connected, plain user", reload,
         "Edit,|,Remove Device,Clear Group Param,|,Export Preset to File,Import Preset from File,|,"
         "Export Device Setting,Import Device Setting,|,*Inverte Direction,|,Reload,Disconnect,|,Update Firmware,(model)"},
        {"lost link, file menu", lost,
         "Edit,|,Remove Device,|,Export Preset to File,Import Preset from File,Preset Library,|,|,"
         "Export Device Setting,Import Device Setting,|,Reconnect"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Layout(c.state), c.layout) << c.name;
}

TEST(DeviceMenuModel, RepushHasNoImageAndTheTileRemoveEntryIsNotTranslated)
{
    DeviceMenuState s = Planned(true);
    s.connected = true;
    s.inSystem = true;
    for (const auto& entry : device::BuildDeviceMenu(s)) {
        if (entry.action == DeviceMenuAction::Repush) {
            EXPECT_EQ(entry.image, -1);
        }
        if (entry.action == DeviceMenuAction::RemoveDevice) {
            EXPECT_FALSE(entry.translated);
        }
    }
    // Only the menu kind changes here, so the flipped translated flag of Remove Device depends on
    // tileMenu alone.
    s.tileMenu = false;
    for (const auto& entry : device::BuildDeviceMenu(s)) {
        if (entry.action == DeviceMenuAction::RemoveDevice) {
            EXPECT_TRUE(entry.translated);
        }
    }
}

} // namespace
