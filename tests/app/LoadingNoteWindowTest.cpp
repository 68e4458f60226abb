// The note that says a device's page is not yet what the device holds covers nothing the user
// reads: with a device of every product loading its values, at every screen scale, over the page
// of every product in user mode and in manufacturer mode (between them every device page the
// program folder ships), the note shows its whole text and overlaps no control the page shows.
// A picture of the WUX2448's page with the note goes to the build tree at each scale.

#include "ModeAnswers.h"
#include "ScreenScaleChoice.h"
#include "SimWindowFixture.h"
#include "app/DeviceViews.h"
#include "guiobj/CFactory.h"
#include "shell/LoginState.h"
#include "shell/ProductTable.h"
#include "shell/UserModes.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

QRect GlobalRect(const QWidget& widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); }

// The products of the program folder's product table, each with its type.
std::vector<std::pair<std::string, int>> ShippedProducts()
{
    std::ifstream file(SONVARD_SOURCE_DIR "/data/productname2.xml", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    shell::PRODUCTNAMES table;
    std::string error;
    EXPECT_TRUE(table.FromXml(text.str(), error)) << error;
    std::vector<std::pair<std::string, int>> products;
    for (const shell::PRODUCTNAME& product : table.products)
        products.emplace_back(product.ProductName, product.Type);
    return products;
}

// A mode (user or manufacturer) and a screen scale, which a user chooses once per run.
struct NoteCase {
    int level;
    const char* scale;
};

class LoadingNoteWindowTest : public SimWindowTest, public testing::WithParamInterface<NoteCase> {
protected:
    void TearDown() override
    {
        SimWindowTest::TearDown();
        shell::SetLoginObject(nullptr);
        QApplication::setFont(font_);
    }

    const QFont font_ = QApplication::font();
};

TEST_P(LoadingNoteWindowTest, TheNoteCoversNoControlOfAnyShippedPageAtAnyScale)
{
    const int level = GetParam().level;
    const char* scale = GetParam().scale;
    if (level != shell::LevelUser) {
        ModeAnswers answers(level);
        login_.State().ModeDialog(answers, identity_);
        shell::SetLoginObject(&login_.State());
    }
    const std::vector<std::pair<std::string, int>> products = ShippedProducts();
    ASSERT_GE(products.size(), 20u);
    std::vector<std::pair<std::string, int>> devices;
    for (size_t i = 0; i < products.size(); ++i)
        devices.emplace_back("127.0.50." + std::to_string(i + 1), products[i].second);
    OpenWithDevices(devices);
    // Every device loads its values for the whole test: one each 200 ms, every read it was asked
    // before the load answered well within the link's bound.
    std::vector<int> devids;
    for (size_t i = 0; i < products.size(); ++i) {
        simulator_->Device(int(i)).Faults().answerPaceMs = 200;
        devids.push_back(AddFound(int(i), products[i].first, 7400 + int(i), false));
    }
    app::DeviceViews& views = window_->GetDeviceViews();
    auto* note = window_->findChild<QLabel*>("LoadingNote");
    ASSERT_NE(note, nullptr);
    const QString folder = QStringLiteral(SONVARD_BINARY_DIR "/test-output/app");
    QDir().mkpath(folder);

    ChooseScreenScale(*window_, scale);
    int looked = 0;
    for (size_t i = 0; i < products.size(); ++i) {
        SCOPED_TRACE(products[i].first);
        views.ShowDeviceTab(devids[i]); // as the user's choice of the device
        guiobj::CFactory* page = views.DevicePage(devids[i]);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return note->isVisible(); }, 3000)) << "the device loads";
        QCoreApplication::processEvents();
        EXPECT_TRUE(note->text().contains("Loading"));
        // Its whole text, as large as the tabs' below it, within the window.
        EXPECT_GE(note->fontInfo().pixelSize(), window_->DeviceTabs()->tabBar()->fontInfo().pixelSize());
        const QRect text = note->contentsRect();
        EXPECT_LE(note->fontMetrics().horizontalAdvance(note->text()), text.width());
        EXPECT_LE(note->fontMetrics().height(), text.height());
        const QRect noted = GlobalRect(*note);
        EXPECT_TRUE(GlobalRect(*window_).contains(noted));
        // What the user sees of the page: its controls within the part its tab shows.
        QScrollArea* area = nullptr;
        for (QWidget* up = page->parentWidget(); up && !area; up = up->parentWidget())
            area = qobject_cast<QScrollArea*>(up);
        ASSERT_NE(area, nullptr);
        const QRect view = GlobalRect(*area->viewport());
        for (QWidget* control : page->findChildren<QWidget*>()) {
            const QRect shown = GlobalRect(*control) & view;
            if (!control->isVisible() || shown.isEmpty())
                continue;
            ++looked;
            EXPECT_FALSE(shown.intersects(noted))
                << control->metaObject()->className() << " \"" << control->objectName().toStdString() << "\" at "
                << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
        }
        if (products[i].first == "WUX2448" && level == shell::LevelUser) {
            EXPECT_TRUE(window_->grab().save(folder + QStringLiteral("/loading-note-%1.png").arg(scale)));
        }
    }
    EXPECT_GT(looked, 1000) << "the pages' controls were looked at";
}

INSTANTIATE_TEST_SUITE_P(ModesAndScales, LoadingNoteWindowTest,
                         testing::Values(NoteCase{shell::LevelUser, "normal"}, NoteCase{shell::LevelUser, "mid"},
                                         NoteCase{shell::LevelUser, "high"}, NoteCase{shell::LevelManufacturer, "normal"},
                                         NoteCase{shell::LevelManufacturer, "mid"},
                                         NoteCase{shell::LevelManufacturer, "high"}),
                         [](const testing::TestParamInfo<NoteCase>& info) {
                             return std::string(info.param.level == shell::LevelUser ? "User" : "Manufacturer") + "_"
                                    + info.param.scale;
                         });

} // namespace
