// The tile menus of the products of one model family, found on the network and loaded, as the
// user opens them with a right click through the window system: the NV-P24S offers what the
// family's other products offer (reload, firmware update, presets and libraries among them), in
// each language of the program at the "high" screen scale.

#include "ScreenScaleChoice.h"
#include "SimWindowFixture.h"
#include "shell/Translation.h"

#include <QDir>
#include <QMenu>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace family_menus_window {

namespace {

struct Language {
    const char* name;
    shell::Language language;
};

const Language kLanguages[] = {{"en", shell::Language::English},
                               {"de", shell::Language::German},
                               {"ru", shell::Language::Russian},
                               {"zh", shell::Language::Chinese}};

// The products of the family, on the types the simulator gives them.
struct Product {
    const char* name;
    int simulatedType;
};
const Product kFamily[] = {{"NV-P24S", 104}, {"NV-P24SL", 104}, {"NV-P24SM", 105}, {"NV-P24SX", 111}};

// An entry as the menu shows it: its text and whether it may be chosen; a submenu's entries
// follow it, indented.
std::vector<std::string> Entries(const QMenu& menu, const std::string& indent = {})
{
    std::vector<std::string> entries;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            entries.push_back(indent + "--");
            continue;
        }
        entries.push_back(indent + action->text().toStdString() + (action->isEnabled() ? "" : " (off)"));
        if (const QMenu* sub = action->menu()) {
            for (std::string& inner : Entries(*sub, indent + "  "))
                entries.push_back(std::move(inner));
        }
    }
    return entries;
}

class FamilyMenusWindowTest : public SimWindowTest, public testing::WithParamInterface<Language> {
protected:
    void SetUp() override
    {
        SimWindowTest::SetUp();
        shell::SetLanguage(GetParam().language);
    }
    void TearDown() override
    {
        SimWindowTest::TearDown();
        shell::SetLanguage(shell::Language::English);
        QApplication::setFont(font_);
    }

    // The entries of the device's tile menu, opened with a right click on the tile through the
    // window system and closed with Escape; with a picture name, its picture.
    std::vector<std::string> TileMenu(int devid, const QString& picture = {})
    {
        std::vector<std::string> entries;
        bool closed = false;
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            reader.stop();
            entries = Entries(*menu);
            if (!picture.isEmpty()) {
                QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
                menu->grab().save(QStringLiteral(SONVARD_BINARY_DIR "/test-output/app/") + picture);
            }
            QTest::keyClick(menu, Qt::Key_Escape);
            closed = true;
        });
        reader.start(20);
        deviceui::DeviceCtrl& tile = Tile(devid);
        QWindow* frame = window_->windowHandle();
        const QPoint at = frame->mapFromGlobal(tile.mapToGlobal(tile.rect().center()));
        QTest::mousePress(frame, Qt::RightButton, {}, at);
        QTest::mouseRelease(frame, Qt::RightButton, {}, at);
        EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 5000)) << "no menu opened";
        // The pointer moves on over the tile the menu covered.
        QTest::mouseMove(frame, at + QPoint(1, 0));
        return entries;
    }

    const QFont font_ = QApplication::font();
};

TEST_P(FamilyMenusWindowTest, TheNvP24sTileMenuOffersWhatItsFamilysOtherProductsOffer)
{
    std::vector<std::pair<std::string, int>> devices;
    for (int k = 0; k < int(std::size(kFamily)); ++k)
        devices.emplace_back("127.0.41." + std::to_string(10 + k), kFamily[k].simulatedType);
    ASSERT_NO_FATAL_FAILURE(OpenWithDevices(devices));
    ChooseScreenScale(*window_, "high");
    std::vector<int> devids;
    for (int k = 0; k < int(std::size(kFamily)); ++k)
        devids.push_back(AddFound(k, kFamily[k].name, 4410 + k));

    const std::vector<std::string> ownMenu =
        TileMenu(devids[0], QStringLiteral("nv-p24s-tile-menu-%1.png").arg(GetParam().name));
    for (const char* key : {"Reload", "Disconnect", "Update Firmware", "Export Preset to File",
                            "Import Preset from File", "Preset Library", "Export Device Setting"}) {
        const std::string shown = shell::Translate(key);
        EXPECT_TRUE(std::find(ownMenu.begin(), ownMenu.end(), shown) != ownMenu.end())
            << "the NV-P24S menu lacks " << shown;
    }
    for (int k = 1; k < int(std::size(kFamily)); ++k)
        EXPECT_EQ(ownMenu, TileMenu(devids[size_t(k)])) << "NV-P24S against " << kFamily[k].name;
}

INSTANTIATE_TEST_SUITE_P(Languages, FamilyMenusWindowTest, testing::ValuesIn(kLanguages),
                         [](const testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

} // namespace

} // namespace family_menus_window
