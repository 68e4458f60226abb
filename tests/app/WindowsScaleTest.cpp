// The smaller windows and boxes at the standard font of the screen scales "normal" and "high"
// (12 and 24 pixels, as the user settings set it for the whole program): the address change of
// the device list, the encryption dialog, the device type choice, the about box, the library mixer's tips, the rack designer's device settings and a
// diagram's axes and graph boxes. At "high" each is at least one and a half times as wide and as
// high as at "normal", or as large as the screen holds; it and its frame lie on the screen; no
// text, title or cell is cut and no row is lower than its text. Windows that stay while the scale
// changes are built once, at "normal". Pictures go to the build tree.

#include "ShippedLibraryData.h"
#include "app/ChangeDevTypeDlg.h"
#include "app/DeEncrypter.h"
#include "app/DeviceListC.h"
#include "app/LibraryMixerC.h"
#include "app/Prompter.h"
#include "app/VersionDlgC.h"
#include "designer/DeviceSettingsEditor.h"
#include "shell/DeviceTypeChoice.h"
#include "shell/ManufacturerIdentity.h"
#include "shell/ProductTable.h"
#include "support/CutTexts.h"
#include "widgets/CDiagram.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace windows_scale {

using Inspect = std::function<void(QWidget&)>;

struct Case {
    const char* name;
    std::function<void(const Inspect&)> open;
};

std::string SizeText(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

// The standard font as the screen scale sets it.
void SetStandardFont(int pixels)
{
    QFont standard = QApplication::font();
    standard.setFamily(QStringLiteral("Sans Serif"));
    standard.setStyleHint(QFont::SansSerif);
    standard.setPixelSize(pixels);
    QApplication::setFont(standard);
}

// Runs the command of a modal window and inspects the window once it is up; closing it ends
// the command.
void WhileModalUp(const std::function<void()>& command, const Inspect& inspect)
{
    bool seen = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* shown = QApplication::activeModalWidget();
        if (!shown || seen)
            return;
        seen = true;
        watch.stop();
        QTest::qWait(50); // framed and laid out
        inspect(*shown);
        shown->close();
    });
    watch.start();
    command();
    EXPECT_TRUE(seen) << "no window opened";
}

void WhileShown(QWidget& window, const Inspect& inspect)
{
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    inspect(window);
    window.close();
}

// The window on the screen with nothing cut; its size with its frame.
QSize ExpectWhole(QWidget& window, const std::string& picture)
{
    QApplication::processEvents();
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window.frameGeometry())) << picture << ": " << SizeText(window.frameGeometry().size());
    const QSize need = window.minimumSizeHint();
    EXPECT_TRUE(need.width() <= screen.width() && need.height() <= screen.height()) << picture << " needs "
                                                                                     << SizeText(need);
    EXPECT_EQ(CutTexts(window), std::vector<std::string>{}) << picture;
    EXPECT_EQ(OffStandardFont(window), std::vector<std::string>{}) << picture;
    for (const QTableWidget* table : window.findChildren<QTableWidget*>()) {
        EXPECT_EQ(LowRows(*table), std::vector<std::string>{}) << picture;
        // Fields and choosers in cells show their texts at any width; titles and texts must fit.
        QTableWidget texts(table->rowCount(), table->columnCount());
        QFont font = table->font();
        font.setPixelSize(QFontInfo(font).pixelSize()); // its own, not the standard font's
        texts.setFont(font);
        for (int column = 0; column < table->columnCount(); ++column) {
            texts.setColumnHidden(column, table->isColumnHidden(column));
            texts.setColumnWidth(column, table->columnWidth(column));
            for (int row = 0; row < table->rowCount(); ++row)
                if (const QTableWidgetItem* item = table->item(row, column))
                    texts.setItem(row, column, item->clone());
        }
        EXPECT_EQ(CutCells(texts), std::vector<std::string>{}) << picture;
    }
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
    EXPECT_TRUE(window.grab().save(QString::fromStdString(SONVARD_BINARY_DIR "/test-output/app/" + picture + ".png")));
    return window.frameGeometry().size();
}

class WindowsScaleTest : public ::testing::Test {
protected:
    void TearDown() override { QApplication::setFont(font_); }

    const QFont font_ = QApplication::font();
};

TEST_F(WindowsScaleTest, SmallWindowsGrowWithTheScaleAndShowTheirTextsWhole)
{
    SetStandardFont(12);
    const app::Prompter prompter(true);
    app::IpChangeC address(nullptr);
    const shell::ManufacturerIdentity identity;
    app::DeEncrypter encryption(nullptr, shippedlibraries::kProgramFolder, identity, prompter);
    app::VersionDlgC about(QString(), nullptr);
    about.SetVersionText(QPixmap(QString::fromStdString(shippedlibraries::kProgramFolder + "/Grafik/about.png")),
                         "sonvard", 2, "Nordvik Audio Systems");
    app::LibraryMixerC mixer{nullptr, prompter, shippedlibraries::kProgramFolder,
                             {[] { return std::vector<device::CDeviceHandler*>{}; },
                              [] { return libraries::LibraryRights{true, false, false, {}}; }, [] { return true; },
                              [] {
                                  return std::make_unique<libraries::LibraryCatalog>(shippedlibraries::Types(),
                                                                                     shippedlibraries::Products());
                              },
                              [] { return libraries::FileForm{shippedlibraries::FileKey(), false}; }}};
    widgets::CDiagram diagram;
    for (int i = 0; i < 4; ++i)
        diagram.AddGraphPoints({{10.0f * i, 10}}, Qt::red, 1, false, 10 + i);

    const std::vector<Case> cases{
        {"changing-device-ip", [&](const Inspect& inspect) { WhileShown(address, inspect); }},
        {"encryption", [&](const Inspect& inspect) { WhileShown(encryption, inspect); }},
        {"device-type",
         [&](const Inspect& inspect) {
             app::ChangeDevTypeDlg dialog(nullptr);
             shell::DeviceTypeChoice choice;
             for (int i = 0; i < 8; ++i)
                 choice.rows.push_back({i + 1, "NV-P24SX", std::to_string(112 + i), "NV-P24SX-DSP"});
             choice.selected = 3;
             dialog.Fill(choice, "NV-P24SX", 115, "NV-P24SX-DSP");
             WhileShown(dialog, inspect);
         }},
        {"about", [&](const Inspect& inspect) { WhileModalUp([&] { about.RunAbout(); }, inspect); }},
        {"library-mixer-tips", [&](const Inspect& inspect) { WhileModalUp([&] { mixer.ShowHelp(); }, inspect); }},
        {"device-settings",
         [&](const Inspect& inspect) {
             designer::DeviceSettingsEditor editor;
             editor.Run = [&](designer::DeviceSettingsEditor& shown) {
                 WhileShown(shown, inspect);
                 return 2;
             };
             shell::CustomDeviceData data;
             data.ControlType = "T_Controller";
             data.ImageName = "processor_1u.png";
             data.Category = "Processor";
             data.Series = "NV";
             data.ManufacturerName = "Nordvik Audio Systems";
             editor.Edit(&data);
         }},
        {"diagram-axes", [&](const Inspect& inspect) { WhileModalUp([&] { diagram.EditAxes(); }, inspect); }},
        {"diagram-graphs", [&](const Inspect& inspect) { WhileModalUp([&] { diagram.EditGraphs(); }, inspect); }},
    };

    std::map<std::string, std::map<int, QSize>> sizes;
    for (const int pixels : {12, 24}) {
        SetStandardFont(pixels);
        for (const Case& shown : cases) {
            SCOPED_TRACE(shown.name);
            shown.open([&](QWidget& window) {
                sizes[shown.name][pixels] = ExpectWhole(window, std::string("font-") + std::to_string(pixels) + "-"
                                                                    + shown.name);
            });
        }
    }
    const QSize room = QApplication::primaryScreen()->availableGeometry().size();
    for (const Case& shown : cases) {
        const QSize normal = sizes[shown.name][12];
        const QSize high = sizes[shown.name][24];
        EXPECT_GE(high.width(), std::min(int(std::lround(1.5 * normal.width())), room.width()))
            << shown.name << " " << SizeText(normal) << " at normal, " << SizeText(high) << " at high";
        EXPECT_GE(high.height(), std::min(int(std::lround(1.5 * normal.height())), room.height()))
            << shown.name << " " << SizeText(normal) << " at normal, " << SizeText(high) << " at high";
    }
}

} // namespace windows_scale
