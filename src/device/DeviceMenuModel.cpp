/*
 * Turns a device's state into an ordered list of menu entries without touching a widget.
 * BuildDeviceMenu appends to a local MenuList from top to bottom, so the order of the calls is the
 * order on screen. The library block goes in the middle and the connection block near the end,
 * each through its own helper. A device of the unknown type gets a short menu and leaves early.
 */
#include "device/DeviceMenuModel.h"

namespace device {

namespace {

constexpr int kUnknownType = 99;

class MenuList {
public:
    // Keeps the text pointer rather than a copy, so the text must outlive the entries; string
    // literals do.
    void Add(DeviceMenuAction action, const char* text, int image, bool enabled = true, bool translated = true)
    {
        entries.push_back({action, text, image, enabled, translated});
    }
    void Separator() { entries.push_back({DeviceMenuAction::Separator}); }
    std::vector<DeviceMenuEntry> entries;
};

void AddLibraryEntries(const DeviceMenuState& s, MenuList& menu)
{
    menu.Add(DeviceMenuAction::ExportPreset, "Export Preset to File", 20);
    menu.Add(DeviceMenuAction::ImportPreset, "Import Preset from File", 19);
    if (s.libraryUser || s.userCanEditPresetLibrary)
        menu.Add(DeviceMenuAction::PresetLibrary, "Preset Library", 115);
    if (s.hasSpeakers && (!s.tileMenu || s.libraryUser))
        menu.Separator();
    if (s.libraryUser && s.hasSpeakers) {
        menu.Add(DeviceMenuAction::ExportSpeaker, "Export Speaker to File", 20);
        menu.Add(DeviceMenuAction::SpeakerManager, "Speaker Manager", -1);
    }
    if (s.hasSpeakers && (s.libraryUser || s.userCanEditSpeakerLibrary))
        menu.Add(DeviceMenuAction::SpeakerLibrary, "Speaker Library", 115);
}

void AddConnectionEntries(const DeviceMenuState& s, MenuList& menu)
{
    if (s.connected) {
        menu.Separator();
        // Asks LoadAgainAction instead of testing inSystem here, so that the menu and other
        // callers follow one rule.
        if (LoadAgainAction(s.inSystem) == DeviceMenuAction::Repush)
            menu.Add(DeviceMenuAction::Repush, "Repush", -1);
        else
            menu.Add(DeviceMenuAction::Reload, "Reload", 16);
        // Stays visible but greyed out while the device is placed in the system.
        if (s.manufacturerMode)
            menu.Add(DeviceMenuAction::SetDeviceType, "Set DeviceType", 11, !s.inSystem);
        menu.Add(DeviceMenuAction::Disconnect, "Disconnect", 92);
        menu.Separator();
        menu.Add(DeviceMenuAction::UpdateFirmware, "Update Firmware", 110);
    }
    // A virtual device without a link gets nothing from this function, not even a separator.
    if (!s.connected && !s.isVirtual) {
        menu.Separator();
        menu.Add(DeviceMenuAction::Reconnect, "Reconnect", 91);
    }
}

} // namespace

DeviceMenuAction LoadAgainAction(bool inSystem) { return inSystem ? DeviceMenuAction::Repush : DeviceMenuAction::Reload; }

std::vector<DeviceMenuEntry> BuildDeviceMenu(const DeviceMenuState& s)
{
    MenuList menu;
    menu.Add(DeviceMenuAction::Edit, "Edit", 119);
    if (s.debugMode) {
        menu.Add(DeviceMenuAction::ShowInfo, "Show Info", 59);
        menu.Add(DeviceMenuAction::EditObjects, "Edit Objects", 119);
    }
    menu.Separator();
    if (s.type == kUnknownType) {
        if (s.manufacturerMode)
            menu.Add(DeviceMenuAction::SetDeviceType, "Set DeviceType", 11, !s.inSystem);
        menu.Add(DeviceMenuAction::RemoveDevice, "Remove Device", 15);
        return menu.entries;
    }
    menu.Add(DeviceMenuAction::RemoveDevice, "Remove Device", 15, true, !s.tileMenu);
    // The tile menu decides by the place in the system, the main window's submenu by the free
    // group entries.
    if (s.tileMenu ? !s.inSystem : s.inNoGroup)
        menu.Add(DeviceMenuAction::ClearGroupParam, "Clear Group Param", 15);
    menu.Separator();
    AddLibraryEntries(s, menu);
    menu.Separator();
    menu.Add(DeviceMenuAction::ExportSetting, "Export Device Setting", 20);
    menu.Add(DeviceMenuAction::ImportSetting, "Import Device Setting", 19);
    if (s.tileMenu) {
        menu.Separator();
        menu.Add(DeviceMenuAction::InvertDirection, "Inverte Direction", 17, s.hasTreeChildren);
    }
    AddConnectionEntries(s, menu);
    // This entry and the separators have a null text, so check the action before using the text.
    if (s.tileMenu)
        menu.Add(DeviceMenuAction::ModelEntries, nullptr, -1);
    return menu.entries;
}

} // namespace device
