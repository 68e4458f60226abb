/*
 * Exercises the editing cycle of a product table: a manager opens a loaded table, the test edits
 * its display rows, and Save writes an enciphered file that is read back and compared. Row texts
 * and the working copy are separate states: a new row's name differs between the two, and edited
 * row texts are expected in the file after Save. Records added since the last successful save
 * carry a mark, which DiscardNew uses to remove them. The remaining tests cover the page name
 * lists, the name filter and the lookup of a page by kind, name, type and mode.
 */
#include "model/CryptClass2.h"
#include "model/DescriptionFiles.h"
#include "shell/ProductManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace shell;

namespace {

// Saved() deciphers with the same key that Manager() hands over, so both must keep using this
// constant.
constexpr const char* kKey = "Tk3#ProductKey";

// The device pages get names derived from the product, so a test can tell whose page it sees. The
// manufacturer page has 1 as its last value, which the rows show as the suffix "@M"; the monitor
// pages keep their defaults.
PRODUCTNAME Product(const std::string& name, int type, const std::string& module = {})
{
    PRODUCTNAME product;
    product.ProductName = name;
    product.Type = type;
    product.DSPModuleName = module;
    product.UserDevGUI.Name = name + "_dev";
    product.ManDevGUI = {name + "_man", 0, 1};
    return product;
}

class ProductManagerTest : public ::testing::Test {
protected:
    ProductManagerTest()
    {
        // The test's name is part of the path, so tests of this fixture do not share a folder.
        // Leftovers of an earlier run are removed before anything is created.
        dir = fs::temp_directory_path() / ("sv_products_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed())
                                           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "Grafik");
        // Save is expected to put this icon into the folder of a newly added product.
        std::ofstream(dir / "Grafik" / "deficon.png") << "icon";
        // The types cover three cases: 107 matches a module of the default list, 150 matches none,
        // and 50 is turned into 99 even without modules.
        loaded.products = {Product("Alpha", 107, "NV-K3-4S"), Product("Beta", 150), Product("Gamma", 50)};
    }
    ~ProductManagerTest() override { fs::remove_all(dir); }

    // The order of the modules matters, since rows refer to them by index: type 99 is index 0 and
    // type 107 is index 1. An empty list stands for a program without modules.
    ProductManager Manager(std::vector<DspModule> modules = {{"NV-P24S", 99}, {"NV-K3-4S", 107}})
    {
        return ProductManager({dir.string(), kKey}, std::move(modules));
    }
    // Reads the written table back from disk rather than from the manager, so the checks cover
    // enciphering and XML as well. It returns a value, which rules out the ASSERT macros; after a
    // failed parse the test goes on with whatever the table holds.
    PRODUCTNAMES Saved() const
    {
        std::string bytes;
        model::ReadFileBytes((dir / "productname2.xml$").string(), bytes);
        std::string plain;
        model::CryptClass2().Crypt(plain, bytes, kKey);
        PRODUCTNAMES table;
        std::string error;
        EXPECT_TRUE(table.FromXml(plain, error)) << error;
        return table;
    }

    fs::path dir;
    PRODUCTNAMES loaded;
};

TEST_F(ProductManagerTest, RowsShowTheWorkingCopyWithModulesAndPageTexts)
{
    auto manager = Manager();
    manager.Open(loaded);
    ASSERT_EQ(manager.Rows().size(), 3u);
    EXPECT_EQ(manager.Rows()[0].moduleIndex, 1);
    EXPECT_EQ(manager.Rows()[0].guiTexts[0], "Alpha_dev");
    EXPECT_EQ(manager.Rows()[0].guiTexts[2], "Alpha_man@M");
    // Unknown type 150 shows the type-99 module; type 50 shows as 99.
    EXPECT_EQ(manager.Rows()[1].moduleIndex, 0);
    EXPECT_EQ(manager.Rows()[2].type, 99);
    auto none = Manager({});
    none.Open(loaded);
    EXPECT_EQ(none.Rows()[1].moduleIndex, -1);

    // Edits stay in the working copy between openings; a second Open keeps them.
    manager.Rows()[0].productName = "AlphaX";
    manager.Add();
    manager.Open(loaded);
    // Three loaded records and the added one. Had the second Open taken the table afresh, there
    // would be 3.
    EXPECT_EQ(manager.WorkingCopy().products.size(), 4u);
}

TEST_F(ProductManagerTest, AddDuplicateAndDiscardNew)
{
    auto manager = Manager();
    manager.Open(loaded);
    EXPECT_FALSE(manager.IsEdited());
    EXPECT_FALSE(manager.Duplicate(-1));
    // Three rows have indices 0 to 2, so 3 is the first one past the end.
    EXPECT_FALSE(manager.Duplicate(3));
    EXPECT_EQ(manager.SettingsOf(7), nullptr);
    manager.Add();
    manager.Add();
    ASSERT_TRUE(manager.Duplicate(0));
    EXPECT_TRUE(manager.IsEdited());
    // Rows 0 to 2 were loaded, 3 and 4 come from Add, and 5 is the duplicate. For added and
    // duplicated records the name offered in the row differs from the placeholder in the working
    // copy.
    EXPECT_EQ(manager.Rows()[3].productName, "editname");
    EXPECT_EQ(manager.WorkingCopy().products[4].ProductName, "temp");
    EXPECT_EQ(manager.Rows()[5].productName, "Alpha*");
    EXPECT_EQ(manager.WorkingCopy().products[5].ProductName, "copy");
    EXPECT_EQ(manager.WorkingCopy().products[5].UserDevGUI.Name, "Alpha_dev");

    // Edited before the discard to show that DiscardNew takes away the three new records, 6 down
    // to 3, without rebuilding the rows that stay.
    manager.Rows()[1].productName = "BetaEdited";
    manager.DiscardNew();
    ASSERT_EQ(manager.Rows().size(), 3u);
    EXPECT_EQ(manager.WorkingCopy().products.size(), 3u);
    EXPECT_EQ(manager.Rows()[1].productName, "BetaEdited") << "unsaved edits of old rows stay";
}

TEST_F(ProductManagerTest, SaveWritesTheTableRenamesAndCreatesFolders)
{
    // A folder under the old name with a file in it shows that a rename moves the folder with its
    // content instead of creating an empty one.
    fs::create_directories(dir / "products" / "Alpha");
    std::ofstream(dir / "products" / "Alpha" / "picture.png") << "p";
    auto manager = Manager();
    manager.Open(loaded);
    manager.Rows()[0].productName = "Alpha2";
    // The four texts are, in order, user device, user monitor, manufacturer device and
    // manufacturer monitor page. One "@" splits the name from its mode, so this is saved as "mon"
    // with mode 1; "a@b@c" has two and is kept whole as a name with mode 0.
    manager.Rows()[0].guiTexts[1] = "mon@Manufacturer";
    manager.Rows()[0].guiTexts[3] = "a@b@c";
    manager.Rows()[0].enable = true;
    manager.Add();
    manager.Rows()[3].productName = "Delta";
    manager.Add();
    manager.Rows()[4].productName = "Bad*Name";
    CustomDeviceData* settings = manager.SettingsOf(0);
    ASSERT_NE(settings, nullptr);
    // The settings hold the image with its full path, while the saved table below holds the bare
    // file name.
    EXPECT_EQ(settings->ImageName, dir.string() + "/Grafik/defimage.png");

    const auto result = manager.Save();
    ASSERT_TRUE(result.written) << result.error;
    EXPECT_FALSE(manager.IsEdited());
    EXPECT_FALSE(manager.IsNew(3)) << "a saved record is no longer new";
    EXPECT_TRUE(fs::exists(dir / "products" / "Alpha2" / "picture.png"));
    EXPECT_FALSE(fs::exists(dir / "products" / "Alpha"));
    EXPECT_TRUE(fs::exists(dir / "products" / "Delta" / "deficon.png"));
    EXPECT_FALSE(fs::exists(dir / "products" / "Bad*Name")) << "no folder from a name outside the filter";
    // A note does not make the save fail: the table is written and all five records are in it, the
    // one named "Bad*Name" included.
    EXPECT_EQ(result.notes.size(), 1u);

    const PRODUCTNAMES saved = Saved();
    ASSERT_EQ(saved.products.size(), 5u);
    const PRODUCTNAME& alpha = saved.products[0];
    EXPECT_EQ(alpha.ProductName, "Alpha2");
    EXPECT_EQ(alpha.Type, 107);
    EXPECT_TRUE(alpha.Enable);
    EXPECT_EQ(alpha.ExtendedDatas.ImageName, "defimage.png");
    EXPECT_EQ(alpha.UserMonGUI, (GUINAME{"mon", 0, 1}));
    EXPECT_EQ(alpha.ManMonGUI, (GUINAME{"a@b@c", 0, 0}));
    EXPECT_EQ(saved.products[1].Type, 99) << "shown with the type-99 module, saved with it";
    EXPECT_EQ(saved.products[1].DSPModuleName, "NV-P24S");
    EXPECT_EQ(saved.products[3].Type, 99) << "a new row without a module choice";
    EXPECT_EQ(saved.products[3].DSPModuleName, "");

    // A later "No" keeps the saved records.
    manager.DiscardNew();
    // Save cleared the new marks, so nothing is left for DiscardNew to remove.
    EXPECT_EQ(manager.WorkingCopy().products.size(), 5u);
}

TEST_F(ProductManagerTest, WithoutModulesProductsKeepTheirTypes)
{
    auto manager = Manager({});
    manager.Open(loaded);
    ASSERT_TRUE(manager.Save().written);
    const PRODUCTNAMES saved = Saved();
    EXPECT_EQ(saved.products[0].Type, 107);
    EXPECT_EQ(saved.products[0].DSPModuleName, "NV-K3-4S");
    EXPECT_EQ(saved.products[1].Type, 150);
    // The change from 50 to 99 does not depend on the module list, unlike Beta's 150, which
    // becomes 99 only when there is a type-99 module to show.
    EXPECT_EQ(saved.products[2].Type, 99);
}

TEST_F(ProductManagerTest, FailedWriteIsReportedAndKeepsTheMarks)
{
    fs::create_directories(dir / "productname2.xml$"); // a folder in the file's place
    auto manager = Manager();
    manager.Open(loaded);
    manager.Add();
    const auto result = manager.Save();
    EXPECT_FALSE(result.written);
    EXPECT_FALSE(result.error.empty());
    // The marks have to outlive a failed write, or DiscardNew could no longer tell the added
    // record from the loaded ones.
    EXPECT_TRUE(manager.IsNew(3));
    EXPECT_TRUE(manager.IsEdited());
}

TEST_F(ProductManagerTest, ANamelessProductIsNotSaved)
{
    auto manager = Manager();
    manager.Open(loaded);
    manager.Rows()[1].productName.clear();
    const auto result = manager.Save();
    EXPECT_FALSE(result.written);
    // The message counts rows from 1, so index 1 is row 2. The name is checked before anything is
    // written, hence no file afterwards.
    EXPECT_NE(result.error.find("row 2 has no name"), std::string::npos) << result.error;
    EXPECT_FALSE(fs::exists(dir / "productname2.xml$"));
}

TEST_F(ProductManagerTest, APlainTableBesideTheEncipheredOneIsKeptInStep)
{
    // The plain file exists before the save and lists no products, so the three records found
    // later can only come from Save.
    std::ofstream(dir / "productname2.xml") << "<ProductList/>";
    auto manager = Manager();
    manager.Open(loaded);
    manager.Rows()[2].productName = "Gamma2";
    ASSERT_TRUE(manager.Save().written);
    std::string plain;
    model::ReadFileBytes((dir / "productname2.xml").string(), plain);
    PRODUCTNAMES table;
    std::string error;
    ASSERT_TRUE(table.FromXml(plain, error));
    ASSERT_EQ(table.products.size(), 3u);
    EXPECT_EQ(table.products[2].ProductName, "Gamma2");
}

TEST(ProductPageListsTest, PageKindsAndModes)
{
    const std::vector<ProductGuiPage> pages = {
        {"DEVGUI", "d1", "user"}, {"DEVGUI", "d2", "manufacturer"}, {"MONGUI", "m1", "user"},
        {"MONGUI", "m2", "manufacturer"}, {"GROUPGUI", "g", "user"}, {"DEVGUI", "d3", "debug"},
    };
    // User pages go into both the user and the manufacturer lists, the latter marking manufacturer
    // pages with "@M". The "debug" page appears for the manufacturer only and without a suffix,
    // and the GROUPGUI page is in no list.
    const ProductPageLists lists = MakeProductPageLists(pages);
    EXPECT_EQ(lists.userDevice, (std::vector<std::string>{"d1"}));
    EXPECT_EQ(lists.userMonitor, (std::vector<std::string>{"m1"}));
    EXPECT_EQ(lists.manufacturerDevice, (std::vector<std::string>{"d1", "d2@M", "d3"}));
    EXPECT_EQ(lists.manufacturerMonitor, (std::vector<std::string>{"m1", "m2@M"}));
    EXPECT_EQ(GuiDisplayText({"x", 0, 2}), "x@D");
    for (const auto& [name, valid] : std::vector<std::pair<std::string, bool>>{
             {"Ab-1_z", true}, {"", false}, {"a*", false}, {"../x", false}, {"a b", false}, {std::string(17, 'a'), false}})
        EXPECT_EQ(IsValidProductName(name), valid) << name;
}

} // namespace

#include "shell/ProductChecks.h"

namespace {

TEST(ProductChecksTest, PageLookupByKindNameTypeAndMode)
{
    // The order decides the results: the manufacturer page comes first, so index 0 is found only
    // when mode and type are ignored.
    const std::vector<shell::GuiPageInfo> pages = {
        {"dev", "manufacturer", "DEVGUI", 107}, {"dev", "user", "DEVGUI", 108}, {"dev", "user", "DEVGUI", 107},
        {"mon", "user", "MONGUI", 107},
    };
    struct Case {
        int type;
        const char* kind;
        const char* name;
        // When set, the first page of that kind and name is taken whatever its type or mode: type
        // 109 finds index 0. When not set, the type must match and the page must be a user page,
        // so 107 passes over index 0 and finds 2.
        bool anyType;
        // Index into the pages, or -1 when none fits.
        int found;
    };
    const Case cases[] = {
        {107, "DEVGUI", "dev", false, 2}, {107, "DEVGUI", "dev", true, 0}, {109, "DEVGUI", "dev", false, -1},
        {109, "DEVGUI", "dev", true, 0},  {107, "MONGUI", "dev", true, -1}, {107, "MONGUI", "mon", false, 3},
        {107, "DEVGUI", "", false, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::FindPage(pages, c.type, c.kind, c.name, c.anyType), c.found)
            << c.type << " " << c.kind << " " << c.name << " " << c.anyType;
}

} // namespace
