// The product table, the toolbar description and the translation table.

#include "device/DeviceMenuModel.h"
#include "model/DescriptionFiles.h"
#include "shell/MainMenus.h"
#include "shell/ProductTable.h"
#include "shell/ToolbarDescription.h"
#include "shell/Translation.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(ProductTableTest, GuiNameSetSplitsTheModeSuffix)
{
    const struct {
        const char* text;
        const char* name;
        int mode;
    } rows[] = {
        {"PAGE@M", "PAGE", 1}, {"PAGE@D", "PAGE", 2}, {"PAGE", "PAGE", 0},
        {"PAGE@X", "PAGE", 7}, // other suffixes keep the mode
        {"PAGE@", "PAGE@", 0},  // an empty second part: the whole text
        {"A@B@C", "A@B@C", 0},
    };
    for (const auto& row : rows) {
        shell::GUINAME gui;
        // Mode starts at 7, which neither suffix produces. "PAGE" must therefore write 0 itself,
        // while "PAGE@X" must leave the 7 standing.
        gui.Mode = 7;
        EXPECT_EQ(gui.Set(row.text, 4101), 0);
        EXPECT_EQ(gui.Name, row.name) << row.text;
        EXPECT_EQ(gui.Mode, row.mode) << row.text;
        EXPECT_EQ(gui.Typ, 4101);
    }
}

shell::PRODUCTNAME Sample(const std::string& name)
{
    shell::PRODUCTNAME product;
    product.ProductName = name;
    // The markup characters make the round trip fail if the writer does not escape them or the
    // reader does not turn them back.
    product.DSPModuleName = "DSP-<&>";
    product.Type = 4101;
    product.Enable = true;
    product.DeviceIconName = "icon.png";
    product.UserDevGUI = {"U_DEV", 3, 0};
    product.ManMonGUI = {"M_MON", 0, 1};
    product.DebDevGUI = {"D_DEV", 0, 2};
    product.ExtendedDatas.ImageName = "front.png";
    product.ExtendedDatas.Category = "Amplifier";
    product.ExtendedDatas.Language = shell::kLanguageGerman;
    // Only logicCx and z are set here; x and y keep their defaults, which the written XML must
    // show as 1.
    product.ExtendedDatas.logicCx = 0.25;
    product.ExtendedDatas.z = 3.5;
    return product;
}

TEST(ProductTableTest, TableReadsBackWhatItWrites)
{
    shell::PRODUCTNAMES table;
    // The first and third product share a name, so that both the reading and Find meet a
    // duplicate.
    table.products = {Sample("NV-A404"), Sample("NV-P26"), Sample("NV-A404")};
    const std::string xml = table.ToXml();
    EXPECT_NE(xml.find("<ProductList>"), std::string::npos);
    EXPECT_NE(xml.find("<3D-Dimension x=\"1\" y=\"1\" z=\"3.5\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Language id=\"267523205\"/>"), std::string::npos) << xml;
    shell::PRODUCTNAMES read;
    std::string error;
    ASSERT_TRUE(read.FromXml(xml, error)) << error;
    ASSERT_EQ(read.products.size(), 3u); // a repeated name stays
    for (auto& product : table.products)
        product.ExtendedDatas.type = product.Type; // the reader copies the type number
    EXPECT_EQ(read.products, table.products);
    // Compared by address: of the two products with this name, Find returns the one that comes
    // first in the table.
    EXPECT_EQ(read.Find("NV-A404"), &read.products[0]);
    EXPECT_EQ(read.products[1].ToString(),
              "ProductName=NV-P26 DSP=DSP-<&> Type=4101 UserDevGUI=U_DEV UserMonGUI= ManDevGUI= ManMonGUI=M_MON");
}

// The 3D size as attributes of its element and the language as an integer id; the forms files
// of earlier versions hold (an element per axis, the language's text) read the same.
TEST(ProductTableTest, ReadsTheDimensionAndLanguageInEitherForm)
{
    // An axis found in neither form keeps its default 1: in "partly" x is absent, y comes from the
    // attribute and z from the child element, giving 1, 3, 4. A decimal comma is read like a
    // point, so "0,25" gives 0.25. A language id may be a number, which is kept as it is, or a
    // text that is looked up; a text that matches nothing gives 0.
    const struct {
        const char* form;
        const char* extended;
        double x, y, z;
        std::int32_t language;
    } cases[] = {
        {"attributes", R"(<3D-Dimension x="0.5" y="2" z="0.25"/><Language id="267523205"/>)", 0.5, 2, 0.25,
         shell::kLanguageGerman},
        {"elements", "<3D-Dimension>\r\n<x value=\"0.5\"/><y value=\"2\"/><z value=\"0,25\"/></3D-Dimension>"
                     "<Language id=\"DE-DE UTF-8\"/>",
         0.5, 2, 0.25, shell::kLanguageGerman},
        {"partly", R"(<3D-Dimension y="3"><z value="4"/></3D-Dimension><Language id="7"/>)", 1, 3, 4, 7},
        {"no numbers", R"(<3D-Dimension x="wide" y=""/><Language id="Klingon"/>)", 1, 1, 1, 0},
        {"empty", "<3D-Dimension/><Language/>", 1, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        shell::PRODUCTNAMES table;
        std::string error;
        // The fragment is wrapped in a product that has just a name, so the fields checked below
        // come from the fragment or from the defaults.
        ASSERT_TRUE(table.FromXml(std::string("<ProductList><Product><ProductName>P</ProductName><ExtendedDatas>") +
                                      c.extended + "</ExtendedDatas></Product></ProductList>",
                                  error))
            << error;
        ASSERT_EQ(table.products.size(), 1u);
        const shell::CustomDeviceData& data = table.products[0].ExtendedDatas;
        EXPECT_EQ(data.x, c.x);
        EXPECT_EQ(data.y, c.y);
        EXPECT_EQ(data.z, c.z);
        EXPECT_EQ(data.Language, c.language);
        // Written again in the one form, it reads back the same.
        shell::PRODUCTNAMES again;
        ASSERT_TRUE(again.FromXml(table.ToXml(), error)) << error;
        EXPECT_EQ(again.products, table.products);
    }
}

TEST(ProductTableTest, ReadingKeepsDefaultsAndRefusesBrokenDocuments)
{
    shell::PRODUCTNAMES table;
    std::string error;
    // The root element may have any name, and an unknown element between two products is skipped
    // without ending the list.
    ASSERT_TRUE(table.FromXml("<?xml version=\"1.0\"?><Anything><Product><ProductName>P</ProductName>"
                              "<Enable value=\"true\"/><DeviceIconName>C:\\pics\\x.png</DeviceIconName></Product>"
                              "<Other/><Product><ProductName>Q</ProductName><DeviceIconName/></Product></Anything>",
                              error));
    ASSERT_EQ(table.products.size(), 2u);
    EXPECT_FALSE(table.products[0].Enable); // only "1" is true
    // A full path is cut to its last part, here also with backslashes, so the stored name is a
    // plain file name.
    EXPECT_EQ(table.products[0].DeviceIconName, "x.png");
    // An empty icon element falls back to the default icon, and a product without extended data
    // takes its type name from the product name.
    EXPECT_EQ(table.products[1].DeviceIconName, "deficon.png");
    EXPECT_EQ(table.products[1].ExtendedDatas.TypeName, "Q");
    EXPECT_EQ(table.products[1].ExtendedDatas.logicCy, 0.5);

    // A failed read must leave the table as it was. The last text opens a product before it breaks
    // off, so a reader that filled the table while parsing would be caught here.
    const auto before = table.products;
    for (const char* broken : {"", "no xml at all", "<ProductList><Product>"}) {
        EXPECT_FALSE(table.FromXml(broken, error)) << broken;
        EXPECT_EQ(table.products, before);
    }
}

TEST(ProductTableTest, OnlyPlainFileNamesBecomePaths)
{
    // Dots are refused only when they are the whole name, so "..x" passes.
    for (const char* name : {"icon.png", "a b.png", "..x"})
        EXPECT_TRUE(shell::IsPlainFileName(name)) << name;
    // Both kinds of slash and the drive colon are refused on whatever platform the test runs, as
    // are the empty name and the two directory names.
    for (const char* name : {"", ".", "..", "../x.png", "a/b.png", "a\\b.png", "C:x.png"})
        EXPECT_FALSE(shell::IsPlainFileName(name)) << name;
}

TEST(ToolbarDescriptionTest, ParsesEntriesInOrderAndSkipsUnknownOnes)
{
    // Child elements and loose text inside the toolbar are ignored. The unknown TB_FOO is dropped
    // and not counted, so four entries give a result of 3. A separator keeps its label but loses
    // its image.
    const auto parsed = shell::ParseXMLToolbar(
        "<?xml version=\"1.0\"?><!-- c --><toolbar_user><TB_SCAN label=\"Scan Network\"><x/></TB_SCAN>text"
        "<TB_FOO label=\"f\"/><TB_SEPARATOR label=\"s\" image=\"i.png\"/><TB_EXIT label=\"Exit\" image=\"e.png\"/>"
        "</toolbar_user>");
    EXPECT_EQ(parsed.result, 3);
    EXPECT_EQ(parsed.items, (std::vector<shell::ToolbarItem>{{3, "Scan Network", ""}, {18, "s", ""}, {19, "Exit", "e.png"}}));
    // An empty toolbar is a valid description with 0 entries; -1 is kept for texts that do not
    // parse or have another root element.
    EXPECT_EQ(shell::ParseXMLToolbar("<toolbar_user/>").result, 0);
    for (const char* broken : {"", "<other/>", "<toolbar_user><TB_EXIT>"})
        EXPECT_EQ(shell::ParseXMLToolbar(broken).result, -1) << broken;

    // One item is made for each known command and sent through the writer and the parser. A
    // command whose element name the two sides do not share would be missing from the result.
    std::vector<shell::ToolbarItem> items;
    for (const auto& info : shell::ToolbarCommands())
        items.push_back({info.command, std::string(info.title), ""});
    EXPECT_EQ(shell::ParseXMLToolbar(shell::ToolbarToXml(items)).items, items);
    EXPECT_EQ(shell::FindToolbarCommand(shell::TB_IMPORTSYS1 + 6)->defaultImage, 70);
    EXPECT_EQ(shell::FindToolbarCommand(shell::TB_IMPORTSYS8)->defaultImage, 68);
}

TEST(TranslationTest, LooksUpTheCurrentLanguageAndFallsBackToTheKey)
{
    EXPECT_EQ(shell::Translate("Edit System Shortcuts", shell::Language::German), "Bearbeite ");
    EXPECT_EQ(shell::Translate("DeviceTyp", shell::Language::German), "DeviceTyp");
    EXPECT_EQ(shell::Translate("Default Layout", shell::Language::German), "Standartlayout");
    EXPECT_EQ(shell::Translate("Default Layout", shell::Language::Chinese), "默认布局");
    EXPECT_EQ(shell::Translate("Exit", shell::Language::Chinese), "闭");
    EXPECT_EQ(shell::Translate("Exit", shell::Language::English), "Exit");
    EXPECT_EQ(shell::LanguageCodeToText(shell::kLanguageGerman), "DE-DE UTF-8");
    EXPECT_EQ(shell::LanguageCodeFromText("ZH-CN UTF-8"), shell::kLanguageChinese);
    EXPECT_EQ(shell::LanguageCodeFromText("RU-RU UTF-8"), shell::kLanguageRussian);
    EXPECT_EQ(shell::LanguageCodeFromText("EN-US UTF-8"), shell::kLanguageEnglishUS);
    // Code 0, which the product reader stores for a language it cannot resolve, has an empty text.
    EXPECT_EQ(shell::LanguageCodeToText(0), "");
    // A message with a value after its text: the text is translated, the value kept.
    EXPECT_EQ(shell::Translate("Could not parse dspobj.xml", shell::Language::German), "Nicht lesbar: dspobj.xml");
    EXPECT_EQ(shell::Translate("Could not parse dspobj.xml", shell::Language::English), "Could not parse dspobj.xml");
    // "Exiting" begins with the key "Exit", but the letters behind it are not taken for a value,
    // so the whole text comes back unchanged.
    EXPECT_EQ(shell::Translate("Exiting", shell::Language::German), "Exiting") << "a key alone is no prefix";
}

// Every text of every menu, the device menus and both toolbars (built in and described) in the
// three languages of the table, whatever the state the menus are built for.
TEST(TranslationTest, EveryMenuAndToolbarTextHasItsThreeTranslations)
{
    // A set, because the same texts come back in many of the 64 rounds and each needs checking
    // once.
    std::set<std::string> texts;
    const auto take = [&](std::string_view text) {
        if (!text.empty())
            texts.insert(std::string(text));
    };
    // Six flags take one bit each, so 0 to 63 covers all their combinations; 5, for example, sets
    // liteVersion and debugMode and clears the rest.
    for (int bits = 0; bits < 64; ++bits) {
        shell::MenuState state;
        state.liteVersion = bits & 1;
        state.manufacturerMode = bits & 2;
        state.debugMode = bits & 4;
        state.systemEditable = bits & 8;
        state.selectedDeviceKnown = bits & 16;
        state.anyPhysicalDevice = bits & 32;
        for (const shell::MenuEntry& top : shell::MainMenu(state)) {
            take(top.text);
            for (const shell::MenuEntry& entry : shell::Submenu(top.command, state))
                take(entry.text);
        }
        for (const shell::MenuEntry& entry : shell::DeviceListMenu(state))
            take(entry.text);
        for (const shell::MenuEntry& entry : shell::LanguageMenu(state))
            take(entry.text);
        shell::DeviceMenuState device{true, false, 0};
        // The device state reuses the two lowest bits, so superUserDevice is true exactly when
        // liteVersion is.
        device.superUserDevice = bits & 1;
        device.speakerCount = bits & 2 ? 72 : 0;
        for (const shell::MenuEntry& entry : shell::DeviceMenu(state, device))
            take(entry.text);
        device::DeviceMenuState tile;
        tile.tileMenu = bits & 1;
        tile.type = bits & 2 ? 99 : 120;
        tile.inSystem = bits & 4;
        tile.connected = bits & 8;
        // Two pairs of flags share a bit here, which keeps the tile within the same six bits:
        // manufacturerMode goes with debugMode, and libraryUser with hasSpeakers.
        tile.manufacturerMode = bits & 16;
        tile.debugMode = bits & 16;
        tile.libraryUser = bits & 32;
        tile.hasSpeakers = bits & 32;
        for (const device::DeviceMenuEntry& entry : device::BuildDeviceMenu(tile))
            if (entry.text)
                take(entry.text);
    }
    for (const auto& info : shell::ToolbarCommands())
        take(info.title);
    for (const char* file : {"toolbar.xml", "toolbar_lite.xml"}) {
        std::string text;
        ASSERT_TRUE(model::ReadFileBytes(std::string(SONVARD_SOURCE_DIR) + "/data/" + file, text)) << file;
        for (const shell::ToolbarItem& item : shell::ParseXMLToolbar(text).items)
            take(item.label);
    }
    // Without a lower bound the loop below would pass on an empty or nearly empty collection.
    ASSERT_GT(texts.size(), 60u);
    for (const std::string& text : texts)
        for (const auto language : {shell::Language::German, shell::Language::Russian, shell::Language::Chinese})
            EXPECT_TRUE(shell::HasTranslation(text, language)) << text << " in language " << int(language);
}

} // namespace
