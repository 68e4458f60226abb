// Tiles added while the designer's refreshes are held (a system load): the Items list, the
// product list, the tile keys and words told to the main window and the document end exactly as
// when the same tiles come one by one, and the keys are told at once meanwhile. A stage of racks
// with devices standing in them cleared, or a selection of it removed: the names are placed, the
// Items list filled and the property editor built once for all that goes, not once for each of
// them, and the names left stand in free room.

#include "FakeMainWindow.h"
#include "base/XmlReading.h"
#include "designer/BeschriftungCtrl.h"
#include "designer/DParentCtrl.h"
#include "designer/DeviceTile.h"
#include "designer/PropertiesWindow.h"
#include "designer/RackNamePlacer.h"
#include "rack/Geometry.h"
#include "rack/PropertiesC.h"
#include "rack/TileLayout.h"

#include <QSignalSpy>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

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
        designer->WhenTileWordsChanged = [this](int key, const std::vector<int>& told) {
            words[key] = told;
            ++wordsTold;
        };
        // As the main window does: each device leaves the system with its tile.
        designer->hooks.WhenRemoveDevices = [this](const std::vector<int>& leaving) {
            removed.insert(removed.end(), leaving.begin(), leaving.end());
            for (int key : leaving)
                designer->RemoveCtrl(key);
        };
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

    // A stage in rows: racks a few centimetres apart, each with an amplifier and two processors
    // standing in it and a text below it; the device tiles, rack by rack.
    std::vector<designer::DeviceTile*> AddStage(int racks)
    {
        std::vector<designer::DeviceTile*> tiles;
        for (int r = 0; r < racks; ++r) {
            const float left = 0.5f + 0.6f * static_cast<float>(r % 6);
            const float top = 0.5f + 1.5f * static_cast<float>(r / 6);
            designer->AddRackCtrl(left, top, 8);
            designer->AddTextCtrl(left, top + 0.7f);
            float y = top + 0.03f;
            for (const char* product : {"NV-A404", "NV-P12", "NV-P12"}) {
                const int key = main.AddDevice(product, "device " + std::to_string(tiles.size() + 1));
                const rack::MetreRect at{left + 0.03f, left + 0.5126f, y, y + 0.05f};
                designer->PlaceDeviceCtrl(main.devices[key], rack::TileWords(at, false, true));
                tiles.push_back(dynamic_cast<designer::DeviceTile*>(designer->Tiles().back().data()));
                y += tiles.back()->Rect().Height();
            }
        }
        return tiles;
    }

    // The tiles whose names are hidden or drawn over an element or another name, each with what
    // it covers.
    static std::vector<std::string> NamesOverOthers(const designer::DParentCtrl& canvas,
                                                    const std::vector<designer::DeviceTile*>& tiles)
    {
        std::vector<std::string> covering;
        for (const designer::DeviceTile* tile : tiles) {
            const designer::BeschriftungCtrl* label = tile->CaptionLabel();
            if (!label || label->isHidden()) {
                covering.push_back(tile->GetName() + ": hidden");
                continue;
            }
            for (QObject* child : canvas.children()) {
                const auto* element = dynamic_cast<const designer::DCtrl*>(child);
                if (!element || element == label || element->isHidden())
                    continue;
                const auto* other =
                    element->IsSlave() ? dynamic_cast<const designer::BeschriftungCtrl*>(element) : nullptr;
                if (rack::Overlaps(label->DrawnArea(), other ? other->DrawnArea() : element->Rect()))
                    covering.push_back(tile->GetName() + " over " + (other ? "the name " : "") + element->GetName());
            }
        }
        return covering;
    }

    // The work done while body runs: rounds of name placing, fillings of the Items list,
    // buildings of the property editor, tile words told to the main window.
    struct Work {
        int nameRounds = 0;
        int itemFillings = 0;
        int propertyBuilds = 0;
        int wordsTold = 0;
    };
    template <typename Body>
    Work WorkOf(Body body)
    {
        QSignalSpy fillings(designer->Items().model(), &QAbstractItemModel::modelReset);
        QSignalSpy builds(designer->Properties().Grid().model(), &QAbstractItemModel::rowsRemoved);
        const int rounds = designer->Canvas().RackNames().Rounds();
        const int told = wordsTold;
        body();
        return {designer->Canvas().RackNames().Rounds() - rounds, int(fillings.count()), int(builds.count()),
                wordsTold - told};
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
    int wordsTold = 0;
    std::vector<int> removed;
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

// Clearing the sheet ("Clear System" empties it so): every element goes, each device tile with its
// device, and what each going element would refresh is refreshed once.
TEST(DesignerRefreshPauseTest, ClearingAStageRefreshesOnceForAllThatGoes)
{
    Scene scene;
    const std::vector<designer::DeviceTile*> tiles = scene.AddStage(12);
    ASSERT_EQ(tiles.size(), 36u);
    ASSERT_EQ(scene.designer->Tiles().size(), 60u);
    std::vector<int> keys;
    for (const designer::DeviceTile* tile : tiles)
        keys.push_back(tile->GetDevice());
    scene.designer->Canvas().Select({tiles[4]});

    const Scene::Work work = scene.WorkOf([&scene] { scene.designer->PurgeCtrls(); });
    EXPECT_LE(work.nameRounds, 1) << "names placed again for each element that went";
    EXPECT_LE(work.itemFillings, 1) << "the Items list filled again for each element that went";
    EXPECT_LE(work.propertyBuilds, 1) << "the property editor built again for each element that went";
    EXPECT_EQ(work.wordsTold, 0) << "the words of the tiles still there told for each tile that went";

    EXPECT_EQ(scene.removed, keys) << "every device leaves with its tile, in the order of the tiles";
    EXPECT_TRUE(scene.designer->Tiles().empty());
    EXPECT_TRUE(scene.keys.empty());
    EXPECT_EQ(scene.designer->Items().rowCount(), 0);
    EXPECT_TRUE(scene.designer->Canvas().Selection().empty());
    EXPECT_GE(scene.designer->Properties().RowOf(rack::Prop::SheetWidth), 0)
        << "the sheet's rows show when nothing is left";
    EXPECT_EQ(scene.designer->GetXML(), "<GUI-Objects></GUI-Objects>");
    for (QObject* child : scene.designer->Canvas().children())
        EXPECT_EQ(dynamic_cast<designer::DCtrl*>(child), nullptr) << "an element or caption is left on the canvas";
}

// A selection of texts, racks and device tiles removed at once: names placed once, and every name
// left stands in free room.
TEST(DesignerRefreshPauseTest, RemovingASelectionPlacesTheNamesLeftOnce)
{
    Scene scene;
    scene.AddStage(12);
    // Every other rack with its text and devices goes, and the top device of each rack left.
    std::vector<designer::DCtrl*> chosen;
    std::vector<designer::DeviceTile*> staying;
    const auto& elements = scene.designer->Tiles();
    ASSERT_EQ(elements.size(), 60u);
    for (size_t i = 0; i < elements.size(); ++i) {
        const size_t rackIndex = i / 5, kind = i % 5; // a rack, its text, its three devices
        if (rackIndex % 2 == 0 || kind == 2)
            chosen.push_back(elements[i]);
        else if (kind > 2)
            staying.push_back(dynamic_cast<designer::DeviceTile*>(elements[i].data()));
    }
    ASSERT_EQ(staying.size(), 12u);
    ASSERT_EQ(std::count(staying.begin(), staying.end(), nullptr), 0);
    const size_t before = scene.designer->Tiles().size();
    scene.designer->Canvas().Select(chosen);

    const Scene::Work work = scene.WorkOf([&scene] { scene.designer->RemoveSelectedCtrls(); });
    EXPECT_LE(work.nameRounds, 1) << "names placed again for each element that went";
    EXPECT_LE(work.itemFillings, 1);
    EXPECT_LE(work.propertyBuilds, 1);
    EXPECT_EQ(scene.designer->Tiles().size(), before - chosen.size());
    EXPECT_EQ(scene.designer->Items().rowCount(), int(before - chosen.size()));
    EXPECT_EQ(scene.removed.size(), 24u);

    EXPECT_EQ(Scene::NamesOverOthers(scene.designer->Canvas(), staying), std::vector<std::string>{});
}

// Racks and texts pasted as a selection, and a layout opened from its document: the names are
// placed once for all that came, not once for each of them (a thousand stacked elements had taken
// more than a minute).
TEST(DesignerRefreshPauseTest, PastingOrOpeningManyElementsPlacesTheNamesOnce)
{
    Scene scene;
    scene.AddStage(12);
    std::vector<designer::DCtrl*> layout;
    for (const auto& element : scene.designer->Tiles())
        if (element->GetDevice() == -1)
            layout.push_back(element.data());
    ASSERT_EQ(layout.size(), 24u);
    scene.designer->Canvas().Select(layout);
    scene.designer->CopyPasteCtrls(1);

    const Scene::Work pasted = scene.WorkOf([&scene] { scene.designer->CopyPasteCtrls(2); });
    EXPECT_EQ(pasted.nameRounds, 1) << "names placed again for each pasted element";
    EXPECT_EQ(scene.designer->Tiles().size(), 84u);

    const std::string document = scene.designer->GetXML();
    pugi::xml_document xml;
    ASSERT_TRUE(base::LoadXml(xml, document));
    Scene opened;
    const Scene::Work read =
        opened.WorkOf([&] { EXPECT_TRUE(opened.designer->ParseXML(xml.child("GUI-Objects")).skipped.empty()); });
    EXPECT_EQ(read.nameRounds, 1) << "names placed again for each element read";
    EXPECT_EQ(opened.designer->Tiles().size(), 48u);
    EXPECT_EQ(opened.designer->GetXML(), document);
}

} // namespace
