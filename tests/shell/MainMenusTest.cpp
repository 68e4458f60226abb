/*
 * Checks the main window's menus, shortcuts and built-in toolbar as plain data, with no window
 * open. The tests set a few options in a MenuState, pass it to a shell function and compare what
 * comes back, often through TextsOf, with a table of expected texts. The Add Device test feeds a
 * small product catalog and lists of type ids instead. Nothing is shared between tests, so each
 * can run alone and in any order.
 */
#include "shell/MainMenus.h"
#include "shell/ProductTable.h"
#include "shell/ToolbarDescription.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using shell::MenuState;
using Texts = std::vector<std::string>;

// Flattens entries into strings so that one vector comparison covers wording, order and grouping.
// A separator becomes "-" whatever its own text is. A submenu looks like a plain entry here, so
// its kind has to be checked separately.
Texts TextsOf(const std::vector<shell::MenuEntry>& entries)
{
    Texts texts;
    for (const auto& entry : entries)
        texts.push_back(entry.kind == shell::MenuEntryKind::Separator ? "-" : std::string(entry.text));
    return texts;
}

MenuState Ordinary() { return {}; }
MenuState Manufacturer()
{
    MenuState state;
    state.manufacturerMode = true;
    return state;
}

TEST(MainMenusTest, MenuBarFollowsLiteVersionAndManufacturerMode)
{
    // The two flags act independently: lite drops System, manufacturer mode adds Admin before
    // Windows. From six titles that gives five, seven, and six again when both are on.
    struct Case {
        bool lite;
        bool manufacturer;
        Texts bar;
    } cases[] = {
        {false, false, {"File", "System", "Tools", "Settings", "Windows", "Help"}},
        {true, false, {"File", "Tools", "Settings", "Windows", "Help"}},
        {false, true, {"File", "System", "Tools", "Settings", "Admin", "Windows", "Help"}},
        {true, true, {"File", "Tools", "Settings", "Admin", "Windows", "Help"}},
    };
    for (const Case& c : cases) {
        MenuState state;
        state.liteVersion = c.lite;
        state.manufacturerMode = c.manufacturer;
        EXPECT_EQ(TextsOf(shell::MainMenu(state)), c.bar) << c.lite << c.manufacturer;
        EXPECT_EQ(shell::AdminMenu(state).empty(), !c.manufacturer);
    }
}

TEST(MainMenusTest, FileMenuOffersTheDeviceSubmenuOnlyForAKnownSelectedDevice)
{
    MenuState state;
    EXPECT_EQ(TextsOf(shell::FileMenu(state)), (Texts{"Import System", "Export System", "-", "Exit"}));
    state.selectedDeviceKnown = true;
    const auto entries = shell::FileMenu(state);
    EXPECT_EQ(TextsOf(entries), (Texts{"Import System", "Export System", "-", "Device", "-", "Exit"}));
    // Index 3 is the Device entry: four entries become six, since the submenu brings its own
    // separator. TextsOf hides the kind, hence this check.
    EXPECT_EQ(entries[3].kind, shell::MenuEntryKind::Submenu);
}

TEST(MainMenusTest, StandardKeysRunTheFileAndHelpEntriesInEveryMode)
{
    using K = shell::MenuShortcut;
    using C = shell::MenuCommand;
    const struct Case {
        K key;
        C command;
    } cases[] = {{K::Open, C::ImportSystem}, {K::Save, C::ExportSystem}, {K::Quit, C::Exit},
                 {K::HelpContents, C::SoftwareManual}};
    MenuState lite;
    lite.liteVersion = true;
    MenuState withDevice = Manufacturer();
    withDevice.selectedDeviceKnown = true;
    for (const MenuState& state : {Ordinary(), lite, withDevice}) {
        for (const Case& c : cases) {
            const auto entry = shell::ShortcutEntry(c.key, state);
            ASSERT_TRUE(entry.has_value());
            EXPECT_EQ(entry->command, c.command);
        }
        // None means no key, so it must not match an entry that merely lacks a shortcut.
        EXPECT_FALSE(shell::ShortcutEntry(K::None, state).has_value());
    }
}

TEST(MainMenusTest, SystemShortcutsAreEditableByManufacturerOrWhenTheOptionIsOn)
{
    struct Case {
        bool manufacturer;
        bool editable;
        bool offered;
    } cases[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, true}};
    for (const Case& c : cases) {
        MenuState state;
        state.manufacturerMode = c.manufacturer;
        state.systemEditable = c.editable;
        const auto entries = shell::SystemMenu(state);
        const Texts texts = TextsOf(entries);
        EXPECT_EQ(texts[1] == "Edit System Shortcuts", c.offered);
        // The edit entry sits second and adds one to the ten others, so the checks on the last
        // entry use back() and hold for both lengths.
        ASSERT_EQ(texts.size(), c.offered ? 11u : 10u);
        EXPECT_EQ(texts.back(), "Load System 8");
        EXPECT_EQ(entries.back().argument, 8);
        EXPECT_EQ(entries.back().image, "LoadSys8_24");
    }
}

TEST(MainMenusTest, DeviceListMenuDependsOnRealDevicesAndDebugMode)
{
    // Each flag adds a whole group with its separators: one entry at rest, six more with a
    // physical device, two more in debug mode, so nine with both.
    struct Case {
        bool physical;
        bool debug;
        Texts menu;
    } cases[] = {
        {false, false, {"Scan Network"}},
        {false, true, {"Scan Network", "-", "Add Device"}},
        {true, false, {"Scan Network", "Remove All", "-", "Disconnect All", "Reconnect All", "-", "Scan Hierarchy"}},
        {true, true,
         {"Scan Network", "Remove All", "-", "Disconnect All", "Reconnect All", "-", "Scan Hierarchy", "-", "Add Device"}},
    };
    for (const Case& c : cases) {
        MenuState state;
        state.anyPhysicalDevice = c.physical;
        state.debugMode = c.debug;
        EXPECT_EQ(TextsOf(shell::DeviceListMenu(state)), c.menu) << c.physical << c.debug;
    }
}

// The Add Device menu offers a product only where adding it can succeed: its type must be one
// the device system has a handler for, and the hidden type stays out.
TEST(MainMenusTest, AddDeviceMenuOffersOnlyProductsOfAddableTypes)
{
    shell::PRODUCTNAMES catalog;
    // Type 102 is in the catalog but in no case's id list, so that product must never be offered.
    const std::vector<std::pair<std::string, std::int32_t>> products = {
        {"Hidden", 99}, {"NoHandler100", 100}, {"First101", 101}, {"Second101", 101}, {"NoHandler103", 103},
        {"Last126", 126}, {"Past127", 127}, {"Sample4101", 4101}, {"Uncatalogued102", 102},
    };
    for (const auto& [name, type] : products) {
        shell::PRODUCTNAME product;
        product.ProductName = name;
        product.Type = type;
        catalog.products.push_back(product);
    }
    struct Case {
        std::vector<std::int32_t> typeIds;
        Texts offered;
    };
    // The id list sets the outer order and the catalog the order within one type. In the first
    // case 99, 100, 103, 127 and 4101 drop out, 101 yields two products and 126 one.
    const Case cases[] = {
        {{99, 100, 101, 103, 126, 127, 4101}, {"First101", "Second101", "Last126"}},
        {{126, 101}, {"Last126", "First101", "Second101"}}, // in the catalog's type order
        {{4101, 4102, 4103, 4104}, {}},                      // sample products without a handler
        {{}, {}},
    };
    for (const Case& c : cases) {
        Texts offered;
        for (const shell::PRODUCTNAME* product : shell::AddableProducts(catalog, c.typeIds))
            offered.push_back(product->ProductName);
        EXPECT_EQ(offered, c.offered) << ::testing::PrintToString(c.typeIds);
    }
}

TEST(MainMenusTest, DeviceMenuLibraryAndSpeakerEntriesFollowModeOptionsAndSpeakers)
{
    const Texts head{"Edit", "-", "Export Preset to File", "Import Preset from File"};
    const Texts tail{"-", "Export Device Setting", "Import Device Setting", ""};
    auto with = [&](Texts middle) {
        Texts all = head;
        all.insert(all.end(), middle.begin(), middle.end());
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    struct Case {
        MenuState state;
        // Set by position. Going by the cases: whether the device has a handler, whether it opens
        // the preset and speaker tools to an ordinary user, and its speaker count. With both
        // library options on, 0 speakers gives only Preset Library and 4 adds Speaker Library.
        shell::DeviceMenuState device;
        Texts menu;
    };
    MenuState presetOption;
    presetOption.userCanEditPresetLibrary = true;
    MenuState bothOptions = presetOption;
    bothOptions.userCanEditSpeakerLibrary = true;
    const Case cases[] = {
        {Ordinary(), {true, false, 4}, with({})},
        {bothOptions, {true, false, 0}, with({"Preset Library"})},
        {bothOptions, {true, false, 4}, with({"Preset Library", "Speaker Library"})},
        {Manufacturer(), {true, false, 0}, with({"Preset Library"})},
        {Manufacturer(), {true, false, 2},
         with({"Preset Library", "-", "Export Speaker to File", "Speaker Manager", "Speaker Library"})},
        {Ordinary(), {true, true, 2},
         with({"Preset Library", "-", "Export Speaker to File", "Speaker Manager", "Speaker Library"})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextsOf(shell::DeviceMenu(c.state, c.device)), c.menu);

    MenuState debug;
    debug.debugMode = true;
    EXPECT_EQ(TextsOf(shell::DeviceMenu(debug, {true, false, 0}))[1], "Show Info");
    // A missing handler wins over manufacturer mode, the second flag and four speakers.
    EXPECT_TRUE(shell::DeviceMenu(Manufacturer(), {false, true, 4}).empty()) << "no handler: the menu stays empty";
}

TEST(MainMenusTest, LanguageMenuChecksEnglishOnlyWhileItIsTheLanguage)
{
    MenuState state;
    EXPECT_TRUE(shell::LanguageMenu(state).at(0).checked);
    state.englishLanguage = false;
    EXPECT_FALSE(shell::LanguageMenu(state).at(0).checked);
    // englishLanguage is still false here, yet the expected texts are English: the entries carry
    // untranslated text.
    EXPECT_EQ(TextsOf(shell::Submenu(shell::MenuCommand::SettingsMenu, state)),
              (Texts{"User Settings", "User Mode", "-", "Language"}));
}

TEST(MainMenusTest, BuiltInToolbarIsShortAndUntranslatedForManufacturer29Users)
{
    // The short bar needs both conditions: id 29 and no manufacturer mode. Below, id 29 with the
    // mode on and id 2 with it off each give the full bar of 26 commands.
    MenuState state;
    state.manufacturerId = 29;
    const auto plan = shell::DefaultToolBar(state);
    EXPECT_FALSE(plan.translated);
    EXPECT_EQ(plan.commands, (std::vector<int>{shell::TB_SCAN, shell::TB_SEPARATOR, shell::TB_METER, shell::TB_SEPARATOR,
                                               shell::TB_MUTE, shell::TB_UNMUTE, shell::TB_SEPARATOR, shell::TB_EXIT}));

    state.manufacturerMode = true;
    const auto full = shell::DefaultToolBar(state);
    EXPECT_TRUE(full.translated);
    ASSERT_EQ(full.commands.size(), 26u);
    EXPECT_EQ(full.commands.front(), shell::TB_IMPORTSYS);
    // Slots 11 and 18 are seven apart, which leaves just six slots between the first and the
    // eighth system command, with no room for a separator among them.
    EXPECT_EQ(full.commands[11], shell::TB_IMPORTSYS1);
    EXPECT_EQ(full.commands[18], shell::TB_IMPORTSYS8);
    EXPECT_EQ(full.commands.back(), shell::TB_EXIT);
    state.manufacturerId = 2;
    state.manufacturerMode = false;
    EXPECT_EQ(shell::DefaultToolBar(state).commands, full.commands);
}

} // namespace
