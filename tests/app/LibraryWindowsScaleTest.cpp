// The library overview, the library editor, the device list of discovered devices and the
// updater at each screen scale, opened from the Tools menu of the running window after the user
// chose the scale: each is larger at "mid" than at "normal" and at least one and a half times as
// wide and as high at "high", or as large as the screen holds; it and its frame lie on the
// screen, and what its content needs on a 1920 x 1080 one; no title, button, header or cell of
// realistic rows is cut at the font its table shows; and its rows are at least as high as their
// text and the controls in them. Also in Russian at "high". Pictures of each window go to the
// build tree.

#include "DialogScript.h"
#include "ModeAnswers.h"
#include "ScreenScaleChoice.h"
#include "MainWindowFixture.h"
#include "app/DeviceListC.h"
#include "app/DeviceListTools.h"
#include "app/LibraryTools.h"
#include "app/UpdaterC.h"
#include "app/UpdaterTools.h"
#include "comm/PingListEntry.h"
#include "libraries/LibraryOverview.h"
#include "shell/Translation.h"
#include "shell/UserModes.h"
#include "support/CutTexts.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace library_windows_scale {

constexpr int kManufacturerLevel = 1;
// What a window may take of a 1920 x 1080 screen: all but a task bar and its title bar.
constexpr QSize kFullHd{1920, 1080 - 80};

std::string SizeText(QSize size) { return std::to_string(size.width()) + "x" + std::to_string(size.height()); }

// Twelve devices as discovery lists them: long type names, MACs, addresses with three digits in
// their last octets, one of them in use.
std::vector<comm::PingListEntry> DiscoveredDevices()
{
    const char* types[] = {"NV-P24SX", "NV-K3-4X", "VORQ8.4", "WUX2448", "NV-RW100", "NV-P24SM"};
    std::vector<comm::PingListEntry> entries;
    for (int k = 0; k < 12; ++k) {
        comm::PingListEntry entry;
        entry.port = 3002;
        entry.mac = "02B4E9A1B2" + std::to_string(10 + k);
        entry.ip = "192.168.100." + std::to_string(200 + k);
        entry.name = types[k % 6];
        entries.push_back(entry);
    }
    return entries;
}

// The rows of a table shown whole in its viewport.
int WholeRows(const QTableWidget& table)
{
    int whole = 0;
    for (int row = 0; row < table.rowCount(); ++row)
        if (table.rowViewportPosition(row) >= 0
            && table.rowViewportPosition(row) + table.rowHeight(row) <= table.viewport()->height())
            ++whole;
    return whole;
}

// Twelve devices as the updater lists them: long type and device names, addresses with three
// digits in their last octets, two-digit library versions, firmware versions.
std::vector<libraries::UpdaterRow> UpdaterDevices()
{
    std::vector<libraries::UpdaterRow> rows;
    for (int i = 0; i < 12; ++i) {
        libraries::UpdaterRow row;
        row.index = i + 1;
        row.devid = 100 + i;
        row.typeName = "NV-P24SX";
        row.ip = "192.168.100." + std::to_string(200 + i);
        row.type = 111;
        row.userName = "Delay Tower " + std::to_string(i + 1);
        row.presetLibrary = "Factory";
        row.presetVersion = 12;
        row.speakerLibrary = "Speakers";
        row.speakerVersion = 3;
        row.firmware = "NV-P24SX V2.13";
        row.states = {1, 2, 1};
        rows.push_back(row);
    }
    return rows;
}

// The slot names that their fields show cut.
std::vector<std::string> CutNames(const QTableWidget& slotList)
{
    std::vector<std::string> cut;
    for (int row = 0; row < slotList.rowCount(); ++row) {
        const auto* name = qobject_cast<const QLineEdit*>(slotList.cellWidget(row, 1));
        if (!name)
            continue;
        // A field's least width holds its widest character besides its frame and margins.
        const int frame = name->minimumSizeHint().width() - name->fontMetrics().maxWidth();
        const int need = name->fontMetrics().horizontalAdvance(name->text()) + frame;
        if (need > name->width())
            cut.push_back(name->text().toStdString() + " (" + std::to_string(need) + " > "
                          + std::to_string(name->width()) + ")");
    }
    return cut;
}

class LibraryWindowsScaleTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ModeAnswers answers(kManufacturerLevel); // the device list and every library type are offered
        login_.State().ModeDialog(answers, identity_);
        shell::SetLoginObject(&login_.State());
    }
    void TearDown() override
    {
        Close();
        shell::SetLoginObject(nullptr);
        shell::SetLanguage(shell::Language::English);
        QApplication::setFont(font_);
    }

    void Close()
    {
        if (window_) {
            window_->EarlyClose();
            window_.reset();
        }
    }

    void Open()
    {
        window_ = open();
        ASSERT_TRUE(QTest::qWaitFor([this] { return window_->Libraries().Overview().Index() != nullptr; }, 10000));
    }

    // The window and its frame on the screen's available area (1280 x 1024 here), what its
    // content needs within a 1920 x 1080 screen less a task bar and a title bar, no text cut, no
    // cell of the tables of texts cut, no row of any table lower than its text; its picture. Its
    // size with its frame. A window that needs more than this screen holds is looked at as large
    // as it needs, as such a screen shows it.
    static QSize ExpectWhole(QWidget& window, const std::vector<QTableWidget*>& textTables, const QString& picture)
    {
        QApplication::processEvents();
        const std::string what = picture.toStdString();
        const QRect screen = window.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(window.frameGeometry()))
            << what << ": " << SizeText(window.frameGeometry().size()) << " at " << window.frameGeometry().x() << ","
            << window.frameGeometry().y();
        const QSize shown = window.frameGeometry().size();
        const QSize need = window.minimumSizeHint();
        EXPECT_TRUE(need.width() <= kFullHd.width() && need.height() <= kFullHd.height())
            << what << " needs " << SizeText(need);
        if (window.width() < need.width() || window.height() < need.height()) {
            window.resize(window.size().expandedTo(need));
            QApplication::processEvents();
        }
        EXPECT_EQ(CutTexts(window), std::vector<std::string>{}) << what;
        EXPECT_EQ(OffStandardFont(window), std::vector<std::string>{}) << what;
        for (const QTableWidget* table : textTables)
            EXPECT_EQ(CutCells(*table), std::vector<std::string>{}) << what << " " << table->objectName().toStdString();
        for (const QTableWidget* table : window.findChildren<QTableWidget*>()) {
            if (table->isVisible()) {
                EXPECT_EQ(LowRows(*table), std::vector<std::string>{}) << what;
            }
        }
        QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
        EXPECT_TRUE(window.grab().save(QString(SONVARD_BINARY_DIR "/test-output/app/%1.png").arg(picture)));
        return shown;
    }

    QSize CheckOverview(const QString& picture)
    {
        QSize size;
        QAction* entry = MenuEntry(*window_, "Tools", "Library Overview");
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return size;
        WhileModal<QDialog>(
            [&](QDialog& overview) {
                EXPECT_EQ(overview.objectName(), "LibraryInfo");
                auto* grid = overview.findChild<QTableWidget*>("tab");
                if (grid) {
                    EXPECT_GT(grid->rowCount(), 20);
                    size = ExpectWhole(overview, {grid}, picture);
                }
                overview.accept();
            },
            [entry] { entry->trigger(); });
        return size;
    }

    QSize CheckEditor(const QString& picture)
    {
        QAction* entry = MenuEntry(*window_, "Tools", "Edit Library");
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return {};
        entry->trigger();
        auto* editor = window_->findChild<QDialog*>("LibraryDlg");
        EXPECT_TRUE(editor && QTest::qWaitForWindowExposed(editor));
        if (!editor)
            return {};
        auto* tabs = editor->findChild<QTabWidget*>("tab");
        QSize size;
        for (int page = 0; page < 2; ++page) {
            tabs->setCurrentIndex(page);
            QWidget* shown = tabs->currentWidget();
            auto* devices = shown->findChild<QTableWidget*>("model");
            auto* slotList = shown->findChild<QTableWidget*>("ac");
            EXPECT_GT(devices->rowCount(), 5);
            EXPECT_GT(slotList->rowCount(), 8);
            // The longest name a slot takes, typed into the first preset or speaker slot.
            auto* name = qobject_cast<QLineEdit*>(slotList->cellWidget(page == 0 ? 1 : 0, 1));
            EXPECT_NE(name, nullptr);
            if (name) {
                name->selectAll();
                QTest::keyClicks(name, "Monitor Wedge 12");
            }
            size = ExpectWhole(*editor, {devices}, picture + (page == 0 ? "-presets" : "-speakers"));
            EXPECT_EQ(CutNames(*slotList), std::vector<std::string>{});
            EXPECT_GE(WholeRows(*devices), 5) << "device types in view";
            EXPECT_GE(WholeRows(*slotList), 4) << "slots in view";
        }
        editor->close();
        return size;
    }

    QSize CheckDeviceList(const QString& picture)
    {
        QAction* entry = MenuEntry(*window_, "Tools", "DeviceList");
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return {};
        entry->trigger();
        app::DeviceListC& list = window_->FirmwareDeviceList().Window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
        list.Fill(DiscoveredDevices(), [](const std::string& ip) { return ip == "192.168.100.203"; });
        const QSize size = ExpectWhole(list, {list.Grid()}, picture);
        list.close();
        return size;
    }

    QSize CheckUpdater(const QString& picture)
    {
        QAction* entry = MenuEntry(*window_, "Tools", "Updater");
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return {};
        entry->trigger();
        app::UpdaterC& updater = window_->Updater().Window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&updater));
        updater.Fill(UpdaterDevices());
        const QSize size = ExpectWhole(updater, {updater.Grid()}, picture);
        updater.close();
        return size;
    }

    std::unique_ptr<app::Sonvard3> window_;
    const QFont font_ = QApplication::font();
};

TEST_F(LibraryWindowsScaleTest, TheLibraryWindowsAndTheDeviceListGrowWithTheScaleAndShowEveryTextWhole)
{
    std::map<std::string, std::map<std::string, QSize>> sizes;
    for (const char* scale : {"normal", "mid", "high"}) {
        SCOPED_TRACE(scale);
        ASSERT_NO_FATAL_FAILURE(Open()); // the scale is chosen once per run
        ChooseScreenScale(*window_, scale);
        sizes["Library Overview"][scale] = CheckOverview(QString("scale-%1-library-overview").arg(scale));
        sizes["Edit Library"][scale] = CheckEditor(QString("scale-%1-edit-library").arg(scale));
        sizes["DeviceList"][scale] = CheckDeviceList(QString("scale-%1-device-list").arg(scale));
        sizes["Updater"][scale] = CheckUpdater(QString("scale-%1-updater").arg(scale));
        Close();
        QApplication::setFont(font_);
    }
    // At "high" at least one and a half times as wide and as high as at "normal", or as large as
    // the screen holds.
    const QSize room = QApplication::primaryScreen()->availableGeometry().size();
    for (auto& [name, at] : sizes) {
        const std::string seen = name + " " + SizeText(at["normal"]) + " at normal, " + SizeText(at["mid"])
                                 + " at mid, " + SizeText(at["high"]) + " at high";
        EXPECT_GE(at["high"].width(), std::min(int(std::lround(1.5 * at["normal"].width())), room.width())) << seen;
        EXPECT_GE(at["high"].height(), std::min(int(std::lround(1.5 * at["normal"].height())), room.height())) << seen;
        EXPECT_GT(at["mid"].width(), at["normal"].width()) << seen;
        EXPECT_GT(at["mid"].height(), at["normal"].height()) << seen;
    }
}

TEST_F(LibraryWindowsScaleTest, InRussianAtTheHighScaleEveryTextShowsWhole)
{
    shell::SetLanguage(shell::Language::Russian);
    ASSERT_NO_FATAL_FAILURE(Open());
    ChooseScreenScale(*window_, "high");
    CheckOverview("scale-high-ru-library-overview");
    CheckEditor("scale-high-ru-edit-library");
    CheckDeviceList("scale-high-ru-device-list");
    CheckUpdater("scale-high-ru-updater");
}

// The updater on the 1280 pixels wide screen of the tests, in Russian at "high": as it stands,
// with no resizing, the window and its frame lie on the screen and every button shows its text
// whole within the window.
TEST_F(LibraryWindowsScaleTest, TheUpdaterFitsA1280PixelsWideScreenInRussianAtHighWithEveryButtonWhole)
{
    shell::SetLanguage(shell::Language::Russian);
    ASSERT_NO_FATAL_FAILURE(Open());
    ChooseScreenScale(*window_, "high");
    QAction* entry = MenuEntry(*window_, "Tools", "Updater");
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    app::UpdaterC& updater = window_->Updater().Window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&updater));
    updater.Fill(UpdaterDevices());
    QApplication::processEvents();
    const QRect screen = updater.screen()->availableGeometry();
    ASSERT_EQ(screen.width(), 1280);
    EXPECT_TRUE(screen.contains(updater.frameGeometry())) << SizeText(updater.frameGeometry().size());
    EXPECT_EQ(CutTexts(updater), std::vector<std::string>{});
    std::vector<std::string> outside;
    for (const QPushButton* button : updater.findChildren<QPushButton*>())
        if (button->isVisibleTo(&updater)
            && !updater.rect().contains(QRect(button->mapTo(&updater, QPoint(0, 0)), button->size())))
            outside.push_back(button->text().toStdString());
    EXPECT_EQ(outside, std::vector<std::string>{});
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
    EXPECT_TRUE(updater.grab().save(SONVARD_BINARY_DIR "/test-output/app/screen-1280-high-ru-updater.png"));
    updater.close();
}

} // namespace library_windows_scale
