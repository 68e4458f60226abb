// Tiles added while the designer's refreshes are held (a system load): the Items list, the
// product list, the tile keys and words told to the main window and the document end exactly as
// when the same tiles come one by one, and the keys are told at once meanwhile.

#include "FakeMainWindow.h"
#include "designer/DParentCtrl.h"
#include "rack/Geometry.h"
#include "rack/TileLayout.h"

#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace {

using designer::Sonvard3Test1;
using designer_test::FakeMainWindow;

// What the designer shows and tells once the tiles are in.
struct Outcome {
    std::vector<std::vector<std::string>> items;
    std::vector<std::string> products;
    std::vector<int> keys;
    std::map<int, std::vector<int>> words;
    std::string document;

    bool operator==(const Outcome&) const = default;
};

// A shown designer with the stand-in main window, recording what it is told.
class Scene {
public:
    Scene()
    {
        rack::SetPixelsPerMetre(100.0f);
        designer = std::make_unique<Sonvard3Test1>(&main.hub);
        main.Install(*designer);
        const auto answer = designer->hooks.WhenQuery;
        designer->hooks.WhenQuery = [this, answer](int command, int value, designer::QueryData& data, int* result) {
            productQueries += command == designer::Query::Products;
            answer(command, value, data, result);
        };
        designer->Ask = [](const QString&) { return false; };
        designer->WhenTileKeysChanged = [this](const std::vector<int>& told) { keys = told; };
        designer->WhenTileWordsChanged = [this](int key, const std::vector<int>& told) { words[key] = told; };
        designer->resize(1000, 800);
        designer->DockInit();
        designer->show();
        QApplication::processEvents();
        designer->SetZoom(1.0f);
    }
    ~Scene() { designer.reset(); }

    // Devices of every product placed at their words, a label, a removed tile, a group tile, and
    // a product changed by the main window between two tiles; held: all inside one pause.
    void AddTiles(bool held)
    {
        std::optional<Sonvard3Test1::RefreshPause> pause;
        if (held)
            pause.emplace(*designer);
        const char* products[] = {"NV-A404", "NV-P12", "NV-J12"};
        std::vector<int> placed;
        for (int i = 0; i < 9; ++i) {
            const int key = main.AddDevice(products[i % 3], "device " + std::to_string(i));
            const rack::MetreRect at{0.6f * static_cast<float>(i), 0.6f * static_cast<float>(i) + 0.4826f, 1.0f, 1.5f};
            designer->PlaceDeviceCtrl(main.devices[key], rack::TileWords(at, i % 2 == 1, i % 3 != 2));
            EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << "the key of tile " << i << " was not told";
            EXPECT_EQ(words[key], designer->GetGUIParameter(key)) << i;
            placed.push_back(key);
        }
        designer->AddTextCtrl(0.5, 7.0);
        designer->RemoveCtrl(placed[4]);
        EXPECT_EQ(std::count(keys.begin(), keys.end(), placed[4]), 0);
        main.products()[2].Series = "changed meanwhile";
        const int late = main.AddDevice("NV-J12", "late");
        designer->PlaceDeviceCtrl(main.devices[late], {});
        device::NewBar_Group group;
        group.devid = main.AddGroup("group");
        group.UserName = "group";
        group.Duid[0] = 77;
        designer->AddGroupCtrl(group, {});
        if (held) {
            EXPECT_EQ(designer->Items().rowCount(), 0) << "the Items list was refilled inside the pause";
            EXPECT_EQ(productQueries, 1);
        }
    }

    Outcome Result() const
    {
        Outcome outcome;
        for (int row = 0; row < designer->Items().rowCount(); ++row) {
            std::vector<std::string>& cells = outcome.items.emplace_back();
            for (int column = 0; column < designer->Items().columnCount(); ++column) {
                const QTableWidgetItem* item = designer->Items().item(row, column);
                cells.push_back(item ? item->text().toStdString() : "<none>");
            }
        }
        for (const shell::CustomDeviceData& product : designer->Products())
            outcome.products.push_back(product.TypeName + "/" + product.Series);
        outcome.keys = keys;
        outcome.words = words;
        outcome.document = designer->GetXML();
        return outcome;
    }

    FakeMainWindow main;
    std::unique_ptr<Sonvard3Test1> designer;
    std::vector<int> keys;
    std::map<int, std::vector<int>> words;
    int productQueries = 0;
};

TEST(DesignerRefreshPauseTest, TilesAddedInOnePauseEndAsTilesAddedOneByOne)
{
    const Outcome oneByOne = [] {
        Scene scene;
        scene.AddTiles(false);
        return scene.Result();
    }();
    ASSERT_EQ(oneByOne.items.size(), 11u);
    EXPECT_EQ(oneByOne.products.back(), "NV-J12/changed meanwhile");

    Scene scene;
    scene.AddTiles(true);
    EXPECT_EQ(scene.productQueries, 2) << "asked once inside the pause and once at its end";
    const Outcome held = scene.Result();
    EXPECT_EQ(held.items, oneByOne.items);
    EXPECT_EQ(held.products, oneByOne.products);
    EXPECT_EQ(held.keys, oneByOne.keys);
    EXPECT_EQ(held.words, oneByOne.words);
    EXPECT_EQ(held.document, oneByOne.document);

    // Without a pause every change shows at once again.
    scene.designer->AddTextCtrl(1.0, 8.0);
    EXPECT_EQ(scene.designer->Items().rowCount(), 12);
}

TEST(DesignerRefreshPauseTest, NestedPausesRefreshOnceTheOutermostEnds)
{
    Scene scene;
    {
        const Sonvard3Test1::RefreshPause outer(*scene.designer);
        {
            const Sonvard3Test1::RefreshPause inner(*scene.designer);
            scene.designer->AddTextCtrl(0.5, 1.0);
        }
        EXPECT_EQ(scene.designer->Items().rowCount(), 0);
        scene.designer->AddTextCtrl(0.5, 2.0);
    }
    EXPECT_EQ(scene.designer->Items().rowCount(), 2);

    // A pause that outlives its designer ends without touching it.
    auto pause = std::make_unique<Sonvard3Test1::RefreshPause>(*scene.designer);
    scene.designer.reset();
    pause.reset();
}

} // namespace
