// The shell's windows in the test process: the splash in its loading and about forms, the
// encryption dialog's runs, and the main window's panes, title and toolbar by settings.

#include "app/AppFileServices.h"
#include "app/FileDialogFolder.h"
#include "MainWindowFixture.h"
#include "WindowClicks.h"
#include "device/CDeviceHandler.h"
#include "app/DesignerHost.h"
#include "shell/DeviceSystem.h"
#include "device/NewBar_Group.h"
#include "base/Log.h"
#include "app/AppOptions.h"
#include "app/MainProgress.h"
#include "app/QtGuiExecutor.h"
#include "app/DeEncrypter.h"
#include "app/PasswordDlg2C.h"
#include "app/Prompter.h"
#include "app/Sonvard3.h"
#include "app/VersionDlgC.h"
#include "guiobj/GuiKinds.h"
#include "model/CryptClass2.h"
#include "model/DescriptionFiles.h"
#include "platform/AtomicFile.h"
#include "platform/SystemHotKey.h"
#include "shell/ManufacturerIdentity.h"
#include "shell/UserModes.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>

#include <QMessageBox>
#include <QTimer>
#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <thread>
#include <fstream>

namespace {

TEST(VersionDlgCTest, LoadingFormCannotBeClosedAndClosesItselfAfterwards)
{
    app::VersionDlgC splash(QString{});
    EXPECT_EQ(splash.windowTitle(), "Running");
    splash.SetVersionText(QPixmap(), "sonvard", 2, "Nordvik");
    EXPECT_EQ(splash.findChild<QLabel*>("manufac")->text(), "Manufacturer=2 Nordvik");
    splash.ShowLoading(true);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_FALSE(splash.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowTransparentForInput) << "the mouse passes through";
    splash.close();
    splash.reject();
    EXPECT_TRUE(splash.isVisible());
    splash.SetStep("Loading Objects", 1, 10);
    EXPECT_EQ(splash.MeterValue(), 1);
    EXPECT_EQ(splash.InfoText(), "Loading Objects");
    splash.ShowLoading(false);
    EXPECT_FALSE(splash.isVisible());
    EXPECT_TRUE(splash.IsClosable());
    EXPECT_FALSE(splash.findChild<QWidget*>("ok")->isHidden());
    EXPECT_FALSE(splash.windowFlags() & Qt::WindowTransparentForInput) << "the about box takes input";
}

TEST(DeEncrypterTest, RunsWriteTwinsWithCountersAndReportFailures)
{
    QTemporaryDir folder;
    const QString source = folder.path() + "/dspobj.xml";
    std::ofstream(source.toStdString()) << "<root/>";
    const app::Prompter prompter(true);
    shell::ManufacturerIdentity identity;
    app::DeEncrypter dialog(nullptr, folder.path().toStdString(), identity, prompter);
    const std::string key = "salt123Nordvik";

    dialog.Run({source, folder.path() + "/missing.xml", source}, folder.path(), key, true);
    const QString info = dialog.InfoText();
    EXPECT_TRUE(info.contains("Processing: (1/3) ")) << info.toStdString();
    EXPECT_TRUE(info.contains("Processing: (3/3) "));
    EXPECT_TRUE(info.contains("ERR: Could not source open file: " + folder.path() + "/missing.xml"));
    EXPECT_TRUE(info.contains(">> dest saved to " + folder.path() + "/dspobj.xml$"));
    std::string twin;
    ASSERT_TRUE(model::ReadFileBytes(source.toStdString() + "$", twin));
    model::CryptClass2().Crypt(twin, twin, key);
    EXPECT_EQ(twin, "<root/>");

    // Deciphering appends "$" again; with "Keep Filename" the name stays.
    dialog.Clear();
    dialog.Run({source + "$"}, folder.path(), key, false);
    EXPECT_TRUE(QFile::exists(source + "$$"));
    dialog.SetKeepFileName(true);
    dialog.Run({source + "$"}, folder.path() + "/no-such-folder", key, false);
    EXPECT_TRUE(dialog.InfoText().contains(">> dest save FAILED to "));
}

TEST(AppFileServicesTest, ProgressFromAWorkerReachesTheWindowOnTheGuiThread)
{
    QWidget owner;
    app::QtGuiExecutor gui;
    app::MainProgress progress(&owner);
    const app::Prompter prompter(true);
    app::AppFileServices services(&owner, gui, progress, prompter, "/program", "key");
    std::thread worker([&] {
        services.StartProgress(8, "Reading library");
        services.SetProgress(3, 8, "Reading library 3");
    });
    worker.join();
    EXPECT_EQ(progress.GetTotal(), 0) << "nothing happens off the GUI thread";
    QCoreApplication::processEvents();
    EXPECT_EQ(progress.GetTotal(), 8);
    EXPECT_EQ(progress.GetPos(), 3);
    services.EndProgress(); // on the GUI thread: at once
    EXPECT_EQ(services.GetProgramFolder(), "/program");
}

// The file dialogs start in the folder of the last file chosen, kept with the settings; the first
// time, or when that folder is gone, in the user's documents (or home) folder.
TEST(FileDialogFolderTest, StartsWhereTheLastFileWasChosenElseInTheUsersFolder)
{
    shell::FileSelectorState kept;
    app::FileDialogFolder folder(kept);
    const QString first = folder.Current();
    EXPECT_TRUE(QFileInfo(first).isDir()) << first.toStdString();
    const QString users[] = {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath()};
    EXPECT_TRUE(first == users[0] || first == users[1]) << first.toStdString();

    QTemporaryDir chosen;
    folder.Remember(chosen.path() + "/show.dsy");
    EXPECT_EQ(QString::fromStdString(kept.folder), QFileInfo(chosen.path()).absoluteFilePath());
    EXPECT_EQ(folder.Current(), QFileInfo(chosen.path()).absoluteFilePath());
    kept.folder = (chosen.path() + "/gone").toStdString();
    EXPECT_EQ(folder.Current(), first);
}

TEST_F(MainWindowTest, FreshStartDocksEveryPaneLeftAndKeepsTheLayout)
{
    auto window = open();
    EXPECT_EQ(paneNames(*window), (std::vector<std::string>{"DeviceList", "DevManager", "GroupManager", "NewGroupManager"}));
    // The layout keeps the panes by those names; the user reads words of the user's language.
    std::vector<std::string> titles;
    for (const char* name : {"DeviceList", "DevManager", "GroupManager", "NewGroupManager"})
        titles.push_back(window->findChild<QDockWidget*>(name)->windowTitle().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"Device List", "Device Pages", "Group Pages", "Rack Designer"}));
    EXPECT_EQ(window->windowTitle(), "sonvard");
    EXPECT_EQ(window->Catalog().DeviceTypeIds().size(), 26u);
    auto* tree = window->findChild<QTreeWidget*>("DeviceTree");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Interfaces");
    EXPECT_TRUE(window->findChild<QToolBar*>("toolbar")->findChild<QObject*>("TB_IMPORTSYS4") != nullptr);
    // The device list beside the page panes, which share the window's height as tabs with the
    // device pages in front.
    auto* list = window->findChild<QDockWidget*>("DeviceList");
    auto* pages = window->findChild<QDockWidget*>("DevManager");
    std::vector<std::string> tabbed;
    for (QDockWidget* pane : window->tabifiedDockWidgets(pages))
        tabbed.push_back(pane->objectName().toStdString());
    std::sort(tabbed.begin(), tabbed.end());
    EXPECT_EQ(tabbed, (std::vector<std::string>{"GroupManager", "NewGroupManager"}));
    EXPECT_FALSE(pages->visibleRegion().isEmpty());
    EXPECT_TRUE(window->findChild<QDockWidget*>("GroupManager")->visibleRegion().isEmpty()) << "behind the device pages";
    EXPECT_LE(list->geometry().right(), pages->geometry().left());
    EXPECT_GE(pages->height(), window->height() * 3 / 4);

    // The first start takes most of the screen and fits it; later starts come back at the size
    // the user left.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    EXPECT_TRUE(window->size().width() <= std::max(screen.width(), least.width())
                && window->size().height() <= std::max(screen.height(), least.height()))
        << window->width() << "x" << window->height();
    EXPECT_GE(window->width() * 10, screen.width() * 8) << window->width();
    EXPECT_GE(window->height() * 10, screen.height() * 8) << window->height();
    window->findChild<QDockWidget*>("GroupManager")->setFloating(true);
    const QSize chosen = least + QSize(37, 23);
    window->resize(chosen);
    QCoreApplication::processEvents();
    window->EarlyClose();
    ASSERT_TRUE(window->StoreSettingsFiles());
    window.reset();
    auto again = open();
    EXPECT_TRUE(again->findChild<QDockWidget*>("GroupManager")->isFloating());
    EXPECT_EQ(again->size(), chosen);
}

// The panes share one dock area: their minimum sizes together must leave the started window
// small enough for a 1280x1024 screen.
TEST_F(MainWindowTest, TheStartedWindowFitsA1280By1024Screen)
{
    auto window = open();
    const QSize screen(1280, 1024);
    constexpr int kWindowFrame = 40; // a title bar and borders around the window
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    EXPECT_LE(least.height() + kWindowFrame, screen.height());
    EXPECT_LE(least.width(), screen.width());
    window->resize(screen.width(), screen.height() - kWindowFrame);
    QCoreApplication::processEvents();
    EXPECT_LE(window->height(), screen.height() - kWindowFrame);
    for (QDockWidget* pane : window->findChildren<QDockWidget*>()) {
        if (pane->visibleRegion().isEmpty())
            continue; // a pane behind another's tab
        EXPECT_TRUE(window->rect().contains(pane->geometry())) << pane->objectName().toStdString();
    }
    const std::filesystem::path folder = SONVARD_BINARY_DIR "/test-output/app";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(window->grab().save(QString::fromStdString((folder / "started-window-1280x1024.png").string())));
    window->EarlyClose();
}

// The main window holds its Alt hot key (key code 0) while it lives.
TEST_F(MainWindowTest, TheWindowHoldsItsAltHotKey)
{
    auto window = open();
    EXPECT_FALSE(platform::SystemHotKey(platform::kHotKeyAlt, 0, {}).IsRegistered());
    window->EarlyClose();
    window.reset();
    EXPECT_TRUE(platform::SystemHotKey(platform::kHotKeyAlt, 0, {}).IsRegistered());
}

TEST_F(MainWindowTest, LiteVersionHiddenToolbarAndLogLevelFollowTheSettings)
{
    shell::MainSettings settings;
    settings.LiteVersion = true;
    settings.hideToolbar = 1;
    settings.DebugLevel = base::LogInfo;
    base::SetLogLevel(base::LogNone);
    storeSettings(settings);
    std::ofstream(userDir_.path().toStdString() + "/docklayout.dat") << "not a layout";
    auto window = open();
    EXPECT_EQ(paneNames(*window), (std::vector<std::string>{"DeviceList", "DevManager"}));
    EXPECT_TRUE(window->windowTitle().endsWith(" - LITE"));
    QToolBar* toolbar = window->findChild<QToolBar*>("toolbar");
    EXPECT_FALSE(toolbar->isVisible());
    EXPECT_EQ(toolbar->findChild<QObject*>("TB_IMPORTSYS"), nullptr); // the lite toolbar
    EXPECT_NE(toolbar->findChild<QObject*>("TB_SCAN"), nullptr);
    EXPECT_EQ(base::GetLogLevel(), base::LogInfo) << "the stored level applies from the start";
    base::SetLogLevel(base::LogNone);
}

TEST_F(MainWindowTest, WithoutAToolbarDescriptionTheBuiltInToolbarIsShown)
{
    std::filesystem::remove((programDir_.path() + "/data/toolbar.xml").toStdString());
    auto window = open();
    QToolBar* toolbar = window->findChild<QToolBar*>("toolbar");
    EXPECT_NE(toolbar->findChild<QObject*>("TB_EXIT"), nullptr);
    EXPECT_NE(toolbar->findChild<QObject*>("TB_DEFAULT"), nullptr);
}

// Closing asks whether to store the system while the window still shows, and Cancel keeps the
// program running; No closes it.
TEST_F(MainWindowTest, ClosingAsksFirstAndCancelKeepsTheWindow)
{
    prompter_ = app::Prompter(false); // real question boxes, answered below
    auto window = open();
    device::NewBar_Group entry;
    entry.Type = 110;
    entry.DevName = "NV-P12";
    window->Devices().AddDeviceByMenu(entry);
    ASSERT_NE(entry.devid, -1);
    device::DeviceInfo placed;
    ASSERT_EQ(window->Devices().GetDeviceInfo(entry.devid, placed), 0);
    window->Designer().PlaceDeviceCtrl(placed, {}); // a system stands in the rack
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Devices().FindDeviceHandler(entry.devid)->IsPlacedInRack(); }, 2000));
    const auto answerWith = [&](QMessageBox::StandardButton button, bool& windowShown, QString& question) {
        QTimer::singleShot(100, [&, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            windowShown = window->isVisible();
            question = box->text();
            box->button(button)->click();
        });
    };
    bool shown = false;
    QString question;
    answerWith(QMessageBox::Cancel, shown, question);
    window->close();
    EXPECT_EQ(question, "Do you want to store the system?");
    EXPECT_TRUE(shown) << "the window stays while the question is open";
    EXPECT_TRUE(window->isVisible()) << "Cancel keeps the program running";

    question.clear();
    answerWith(QMessageBox::No, shown, question);
    window->close();
    EXPECT_EQ(question, "Do you want to store the system?");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->AskStoreSystem()) << "asked once: the closing sequence does not ask again";
    window->EarlyClose();
}

// The scan dialog starts with the range kept in config.bin and keeps the last one the user typed;
// under the loopback switch a range off loopback gives way to a loopback range (nothing else may be
// probed then).
TEST_F(MainWindowTest, TheScanDialogStartsWithTheKeptRangeAndKeepsTheLastOne)
{
    shell::MainSettings settings;
    settings.scanFrom = "127.0.5.1";
    settings.scanTo = "127.0.5.9";
    storeSettings(settings);
    auto window = open();
    const auto scan = [&](const QString& newTo) {
        QStringList shown;
        QTimer::singleShot(100, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto* from = dialog->findChild<QLineEdit*>("IP");
            auto* to = dialog->findChild<QLineEdit*>("IPTO");
            shown << from->text() << to->text();
            if (!newTo.isEmpty()) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
                TypeInto(*to, newTo.toStdString());
            }
            qobject_cast<QDialog*>(dialog)->reject();
        });
        window->ScanNetworkCB();
        return shown;
    };
    EXPECT_EQ(scan("127.0.5.30"), (QStringList{"127.0.5.1", "127.0.5.9"}));
    EXPECT_EQ(window->Settings().scanTo, "127.0.5.30");
    EXPECT_EQ(scan({}), (QStringList{"127.0.5.1", "127.0.5.30"}));
    window->EarlyClose();
    ASSERT_TRUE(window->StoreSettingsFiles());
    window.reset();

    settings.scanFrom = "192.168.10.10";
    settings.scanTo = "192.168.10.20";
    storeSettings(settings);
    window = open();
    // A device that discovery found on loopback may set the range; it lies on loopback in any case.
    const QStringList proposed = scan({});
    ASSERT_EQ(proposed.size(), 2);
    EXPECT_TRUE(proposed[0].startsWith("127.") && proposed[1].startsWith("127.")) << proposed.join('-').toStdString();
    window->EarlyClose();
}

} // namespace
