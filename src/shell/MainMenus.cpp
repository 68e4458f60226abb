/*
 * Builds the menus, the default toolbar and the list of addable products as plain data from the
 * state passed in. MainMenu gives the top-level entries, and the command of each is the key by
 * which Submenu finds the entries below it. ShortcutEntry walks the same path, so a shortcut is
 * found only while its entry is part of the menus for the current state. Nothing is kept between
 * calls, so after a change of state the caller has to build the entries again.
 */
#include "shell/MainMenus.h"

#include "models/ModelFactory.h"
#include "shell/ProductTable.h"
#include "shell/ToolbarDescription.h"

#include <array>

namespace shell {

namespace {

using C = MenuCommand;

// Text and image come in as views; the callers here pass literals, which live as long as the
// program. The argument tells apart entries that share one command, such as the system slots.
MenuEntry Action(std::string_view text, std::string_view image, MenuCommand command, int argument = 0)
{
    return {MenuEntryKind::Action, text, image, command, argument, false, MenuShortcut::None};
}

// Works on its own copy of the entry, so it can wrap an Action call directly inside an initializer
// list.
MenuEntry WithShortcut(MenuEntry entry, MenuShortcut key)
{
    entry.shortcut = key;
    return entry;
}

// Here the command names the menu to open, not something to carry out; Submenu takes it as its
// key.
MenuEntry Sub(std::string_view text, std::string_view image, MenuCommand command)
{
    return {MenuEntryKind::Submenu, text, image, command, 0, false, MenuShortcut::None};
}

MenuEntry Separator() { return {MenuEntryKind::Separator, {}, {}, C::None, 0, false, MenuShortcut::None}; }

// Both tables are indexed by slot - 1 and must keep one element for each slot that SystemMenu
// loops over.
constexpr std::array<std::string_view, 8> kSlotTexts = {"Load System 1", "Load System 2", "Load System 3",
                                                         "Load System 4", "Load System 5", "Load System 6",
                                                         "Load System 7", "Load System 8"};
constexpr std::array<std::string_view, 8> kSlotImages = {"LoadSys1_24", "LoadSys2_24", "LoadSys3_24", "LoadSys4_24",
                                                          "LoadSys5_24", "LoadSys6_24", "LoadSys7_24", "LoadSys8_24"};

} // namespace

std::vector<MenuEntry> MainMenu(const MenuState& state)
{
    // The entries are appended in menu order, so the optional ones have to be pushed at their
    // place: System is left out in the lite version, and Admin appears only in manufacturer mode.
    std::vector<MenuEntry> entries{Sub("File", {}, C::FileMenu)};
    if (!state.liteVersion)
        entries.push_back(Sub("System", {}, C::SystemMenu));
    entries.push_back(Sub("Tools", {}, C::ToolsMenu));
    entries.push_back(Sub("Settings", {}, C::SettingsMenu));
    if (state.manufacturerMode)
        entries.push_back(Sub("Admin", {}, C::AdminMenu));
    entries.push_back(Sub("Windows", {}, C::WindowsMenu));
    entries.push_back(Sub("Help", {}, C::HelpMenu));
    return entries;
}

std::vector<MenuEntry> FileMenu(const MenuState& state)
{
    std::vector<MenuEntry> entries{
        WithShortcut(Action("Import System", "LoadSys_24", C::ImportSystem), MenuShortcut::Open),
        WithShortcut(Action("Export System", "StoreSys_S", C::ExportSystem), MenuShortcut::Save), Separator()};
    // The submenu brings its own separator, so without a known device Exit follows the first
    // separator directly and no two stand in a row.
    if (state.selectedDeviceKnown) {
        entries.push_back(Sub("Device", "StoreSys_S", C::DeviceSubmenu));
        entries.push_back(Separator());
    }
    entries.push_back(WithShortcut(Action("Exit", "exit_3_S", C::Exit), MenuShortcut::Quit));
    return entries;
}

std::vector<MenuEntry> SystemMenu(const MenuState& state)
{
    std::vector<MenuEntry> entries{Action("Clear System", "clearsys_24", C::ClearSystem)};
    if (state.manufacturerMode || state.systemEditable)
        entries.push_back(Action("Edit System Shortcuts", "LoadSys_24", C::EditSystemShortcuts));
    entries.push_back(Separator());
    // All slots share one command and differ by the argument: slot 3 takes element 2 of the
    // tables, "Load System 3", and passes 3.
    for (int slot = 1; slot <= 8; ++slot)
        entries.push_back(Action(kSlotTexts[slot - 1], kSlotImages[slot - 1], C::LoadSystemSlot, slot));
    return entries;
}

std::vector<MenuEntry> ToolsMenu(const MenuState& state)
{
    std::vector<MenuEntry> entries{Action("Network View", "devlist_24", C::NetworkView),
                                   Action("Updater", "devupdate_24", C::Updater)};
    // The discovered devices' firmware and addresses, with a release of the user's choice.
    if (state.manufacturerMode)
        entries.push_back(Action("DeviceList", "devupdate_24", C::FirmwareDeviceList));
    entries.insert(entries.end(), {
            Action("Merger", "devupdate_24", C::Merger),
            Separator(),
            Action("Library Overview", "libover_24", C::LibraryOverview),
            Action("Edit Library", "libedit_24", C::EditLibrary),
            Action("Library Mixer", "libedit_24", C::LibraryMixer),
            Separator(),
            Action("Auto Renamer", "rename_24", C::AutoRenamer),
            Separator()});
    return entries;
}

std::vector<MenuEntry> SettingsMenu(const MenuState&)
{
    return {Action("User Settings", "syssetting_24", C::UserSettings), Action("User Mode", "syssetting_24", C::UserMode),
            Separator(), Sub("Language", "info_24", C::LanguageMenu)};
}

std::vector<MenuEntry> AdminMenu(const MenuState& state)
{
    // MainMenu already leaves Admin out in this case; the test is needed again because the menu
    // can also be requested directly or through Submenu.
    if (!state.manufacturerMode)
        return {};
    return {Action("Encrypt", "crypt_24", C::Encrypt), Action("Settings", "syssetting_24", C::ManufacturerSettings),
            Action("Product Manager", "syssetting_24", C::ProductManager), Separator(),
            Action("ImportOldGui", "syssetting_24", C::ImportOldGui)};
}

std::vector<MenuEntry> HelpMenu(const MenuState&)
{
    return {Action("About", "info_24", C::About),
            WithShortcut(Action("Software Manual", "info_24", C::SoftwareManual), MenuShortcut::HelpContents)};
}

std::vector<MenuEntry> LanguageMenu(const MenuState& state)
{
    MenuEntry english = Action("English", {}, C::English);
    // Action creates its entries unchecked, so the mark has to be set afterwards.
    english.checked = state.englishLanguage;
    return {english};
}

std::vector<MenuEntry> DeviceListMenu(const MenuState& state)
{
    std::vector<MenuEntry> entries{Action("Scan Network", "NetScn_24", C::ScanNetwork)};
    // Without a physical device only the scan remains, followed in debug mode by a separator and
    // Add Device.
    if (state.anyPhysicalDevice) {
        entries.insert(entries.end(), {Action("Remove All", "remove", C::RemoveAll), Separator(),
                                       Action("Disconnect All", "NetScn_24", C::DisconnectAll),
                                       Action("Reconnect All", "NetScn_24", C::ReconnectAll), Separator(),
                                       Action("Scan Hierarchy", "NetScn_24", C::ScanHierarchy)});
    }
    if (state.debugMode)
        entries.insert(entries.end(), {Separator(), Sub("Add Device", "AddDev", C::AddDeviceMenu)});
    return entries;
}

std::vector<MenuEntry> DeviceMenu(const MenuState& state, const DeviceMenuState& device)
{
    if (!device.known)
        return {};
    std::vector<MenuEntry> entries{Action("Edit", "pen_24", C::EditDevice)};
    if (state.debugMode)
        entries.push_back(Action("Show Info", "info_24", C::ShowInfo));
    entries.insert(entries.end(), {Separator(), Action("Export Preset to File", "save", C::ExportPreset),
                                   Action("Import Preset from File", "open", C::ImportPreset)});
    const MenuEntry presetLibrary = Sub("Preset Library", "libover_24", C::PresetLibraryMenu);
    const MenuEntry speakerLibrary = Sub("Speaker Library", "libover_24", C::SpeakerLibraryMenu);
    // Manufacturer mode or a super-user device gives the preset library unconditionally and the
    // speaker entries as soon as there are speakers. Otherwise each library depends on its own
    // edit right: a user with only the speaker right and a device with two speakers gets Speaker
    // Library alone, without export or Speaker Manager.
    if (state.manufacturerMode || device.superUserDevice) {
        entries.push_back(presetLibrary);
        if (device.speakerCount != 0)
            entries.insert(entries.end(), {Separator(), Sub("Export Speaker to File", "save", C::ExportSpeakerMenu),
                                           Action("Speaker Manager", {}, C::SpeakerManager), speakerLibrary});
    } else {
        if (state.userCanEditPresetLibrary)
            entries.push_back(presetLibrary);
        if (device.speakerCount != 0 && state.userCanEditSpeakerLibrary)
            entries.push_back(speakerLibrary);
    }
    // The last entry has neither text nor image, so only its command identifies it.
    entries.insert(entries.end(), {Separator(), Action("Export Device Setting", "save", C::ExportDeviceSetting),
                                   Action("Import Device Setting", "open", C::ImportDeviceSetting),
                                   Sub({}, {}, C::XglcExportEntries)});
    return entries;
}

std::vector<MenuEntry> Submenu(MenuCommand command, const MenuState& state)
{
    // Commands without a case, among them WindowsMenu and DeviceSubmenu, give an empty list, so
    // ShortcutEntry finds nothing below them. A new menu with shortcuts needs a case here as well
    // as an entry in MainMenu.
    switch (command) {
    case C::FileMenu: return FileMenu(state);
    case C::SystemMenu: return SystemMenu(state);
    case C::ToolsMenu: return ToolsMenu(state);
    case C::SettingsMenu: return SettingsMenu(state);
    case C::AdminMenu: return AdminMenu(state);
    case C::HelpMenu: return HelpMenu(state);
    case C::LanguageMenu: return LanguageMenu(state);
    default: return {};
    }
}

std::optional<MenuEntry> ShortcutEntry(MenuShortcut key, const MenuState& state)
{
    // Entries without a shortcut carry None too, so searching for it would return the separator of
    // the File menu instead of nothing.
    if (key == MenuShortcut::None)
        return std::nullopt;
    // Searches one level below the main menu and returns the first match; entries of nested menus
    // such as Language are not reached.
    for (const MenuEntry& menu : MainMenu(state))
        for (const MenuEntry& entry : Submenu(menu.command, state))
            if (entry.shortcut == key)
                return entry;
    return std::nullopt;
}

DefaultToolbarPlan DefaultToolBar(const MenuState& state)
{
    constexpr int kShortToolbarManufacturer = 29;
    // The short bar applies to this manufacturer id only outside manufacturer mode; in that mode
    // the same id gets the full bar.
    if (state.manufacturerId == kShortToolbarManufacturer && !state.manufacturerMode)
        return {false, {TB_SCAN, TB_SEPARATOR, TB_METER, TB_SEPARATOR, TB_MUTE, TB_UNMUTE, TB_SEPARATOR, TB_EXIT}};
    DefaultToolbarPlan plan{true, {TB_IMPORTSYS, TB_EXPORTSYS, TB_SEPARATOR, TB_RFN, TB_SCAN, TB_STN, TB_SEPARATOR,
                                   TB_METER, TB_SEPARATOR, TB_DEFAULT, TB_SEPARATOR}};
    // Counting from the first to the last command relies on the eight slot commands having
    // consecutive values in slot order.
    for (int slot = TB_IMPORTSYS1; slot <= TB_IMPORTSYS8; ++slot)
        plan.commands.push_back(slot);
    plan.commands.insert(plan.commands.end(), {TB_SEPARATOR, TB_MUTE, TB_UNMUTE, TB_SEPARATOR, TB_STOREDEVICE,
                                               TB_SEPARATOR, TB_EXIT});
    return plan;
}

std::vector<const PRODUCTNAME*> AddableProducts(const PRODUCTNAMES& products, const std::vector<std::int32_t>& typeIds)
{
    constexpr std::int32_t kHiddenType = 99;
    std::vector<const PRODUCTNAME*> addable;
    // The result follows the order of typeIds, and table order within one type: {5, 99, 3} gives
    // the products of type 5, then those of type 3, provided both have a model handler. A type
    // listed twice yields its products twice.
    for (const std::int32_t type : typeIds) {
        if (type == kHiddenType || !models::HasModelHandler(type))
            continue;
        for (const PRODUCTNAME& product : products.products)
            if (product.Type == type)
                addable.push_back(&product);
    }
    return addable;
}

} // namespace shell
