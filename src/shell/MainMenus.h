#pragma once

// The main window's menus and built-in toolbar as data: for each menu, the entries it offers in
// the present state of the program (user mode, lite version, selected device, devices known).
// The window turns the entries into actions each time a menu opens. Reentrant: no shared state.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace shell {

struct PRODUCTNAME;
struct PRODUCTNAMES;

enum class MenuCommand {
    None,
    // Menu bar
    FileMenu, SystemMenu, ToolsMenu, SettingsMenu, AdminMenu, WindowsMenu, HelpMenu,
    // File
    ImportSystem, ExportSystem, DeviceSubmenu, Exit,
    // System
    ClearSystem, EditSystemShortcuts, LoadSystemSlot,
    // Tools
    NetworkView, Updater, FirmwareDeviceList, Merger, LibraryOverview, EditLibrary, LibraryMixer, AutoRenamer,
    // Settings
    UserSettings, UserMode, LanguageMenu, English,
    // Admin
    Encrypt, ManufacturerSettings, ProductManager, ImportOldGui,
    // Help
    About, SoftwareManual,
    // DeviceList pane
    ScanNetwork, RemoveAll, DisconnectAll, ReconnectAll, ScanHierarchy, AddDeviceMenu,
    // One device
    EditDevice, ShowInfo, ExportPreset, ImportPreset, PresetLibraryMenu, ExportSpeakerMenu, SpeakerManager,
    SpeakerLibraryMenu, ExportDeviceSetting, ImportDeviceSetting, XglcExportEntries,
};

enum class MenuEntryKind { Action, Submenu, Separator };

// The platform's standard key for an entry, where the entry has one.
enum class MenuShortcut { None, Open, Save, Quit, HelpContents };

struct MenuEntry {
    MenuEntryKind kind = MenuEntryKind::Action;
    std::string_view text;  // English key, translated when shown
    std::string_view image; // name in the program's image list; empty for none
    MenuCommand command = MenuCommand::None;
    int argument = 0; // the slot of LoadSystemSlot
    bool checked = false;
    MenuShortcut shortcut = MenuShortcut::None;
    bool operator==(const MenuEntry&) const = default;
};

// What the menus depend on, read when a menu opens.
struct MenuState {
    bool liteVersion = false;
    bool manufacturerMode = false;
    bool debugMode = false; // the login object exists and reports debug
    bool systemEditable = false;
    bool userCanEditPresetLibrary = false;
    bool userCanEditSpeakerLibrary = false;
    bool englishLanguage = true;
    // The selected device has a handler (File > Device).
    bool selectedDeviceKnown = false;
    // At least one device handler reports a real device.
    bool anyPhysicalDevice = false;
    int manufacturerId = 0;
};

// The state of the device a device menu is built for.
struct DeviceMenuState {
    bool known = false; // the handler map holds the device
    bool superUserDevice = false;
    int speakerCount = 0;
};

std::vector<MenuEntry> MainMenu(const MenuState& state);
std::vector<MenuEntry> FileMenu(const MenuState& state);
std::vector<MenuEntry> SystemMenu(const MenuState& state);
std::vector<MenuEntry> ToolsMenu(const MenuState& state);
std::vector<MenuEntry> SettingsMenu(const MenuState& state);
std::vector<MenuEntry> AdminMenu(const MenuState& state);
std::vector<MenuEntry> HelpMenu(const MenuState& state);
std::vector<MenuEntry> LanguageMenu(const MenuState& state);
std::vector<MenuEntry> DeviceListMenu(const MenuState& state);
std::vector<MenuEntry> DeviceMenu(const MenuState& state, const DeviceMenuState& device);
// The entries of one menu command's submenu (FileMenu ... LanguageMenu); empty for others.
std::vector<MenuEntry> Submenu(MenuCommand command, const MenuState& state);
// The entry of the menu bar's menus that the key runs in this state; none when no menu offers it.
std::optional<MenuEntry> ShortcutEntry(MenuShortcut key, const MenuState& state);

// The toolbar built when the toolbar description cannot be read: the commands of
// ToolbarCommand in order, and whether their texts are translated.
struct DefaultToolbarPlan {
    bool translated = true;
    std::vector<int> commands;
};
DefaultToolbarPlan DefaultToolBar(const MenuState& state);

// The products the Add Device menu offers, in the order of the catalog's device types: those whose
// type the device system can add, without the hidden type 99.
std::vector<const PRODUCTNAME*> AddableProducts(const PRODUCTNAMES& products, const std::vector<std::int32_t>& typeIds);

} // namespace shell
