// The shell's windows in the test process: the splash in its loading and about forms, the
// encryption dialog's runs, and the main window's panes, title and toolbar by settings.

#include "app/AppFileServices.h"
#include "MainWindowFixture.h"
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

#include <gtest/gtest.h>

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

TEST_F(MainWindowTest, FreshStartDocksEveryPaneLeftAndKeepsTheLayout)
{
    auto window = open();
    EXPECT_EQ(paneNames(*window), (std::vector<std::string>{"DeviceList", "DevManager", "GroupManager", "NewGroupManager"}));
    EXPECT_EQ(window->windowTitle(), "sonvard");
    EXPECT_EQ(window->Catalog().DeviceTypeIds().size(), 26u);
    auto* tree = window->findChild<QTreeWidget*>("DeviceTree");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Interfaces");
    EXPECT_TRUE(window->findChild<QToolBar*>("toolbar")->findChild<QObject*>("TB_IMPORTSYS4") != nullptr);

    window->findChild<QDockWidget*>("GroupManager")->setFloating(true);
    window->EarlyClose();
    ASSERT_TRUE(window->StoreSettingsFiles());
    window.reset();
    auto again = open();
    EXPECT_TRUE(again->findChild<QDockWidget*>("GroupManager")->isFloating());
}

// The panes stack in one dock area: their minimum sizes together must leave the started window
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
    for (QDockWidget* pane : window->findChildren<QDockWidget*>())
        EXPECT_TRUE(window->rect().contains(pane->geometry())) << pane->objectName().toStdString();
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

TEST_F(MainWindowTest, LiteVersionAndHiddenToolbarFollowTheSettings)
{
    shell::MainSettings settings;
    settings.LiteVersion = true;
    settings.hideToolbar = 1;
    storeSettings(settings);
    std::ofstream(userDir_.path().toStdString() + "/docklayout.dat") << "not a layout";
    auto window = open();
    EXPECT_EQ(paneNames(*window), (std::vector<std::string>{"DeviceList", "DevManager"}));
    EXPECT_TRUE(window->windowTitle().endsWith(" - LITE"));
    QToolBar* toolbar = window->findChild<QToolBar*>("toolbar");
    EXPECT_FALSE(toolbar->isVisible());
    EXPECT_EQ(toolbar->findChild<QObject*>("TB_IMPORTSYS"), nullptr); // the lite toolbar
    EXPECT_NE(toolbar->findChild<QObject*>("TB_SCAN"), nullptr);
}

TEST_F(MainWindowTest, WithoutAToolbarDescriptionTheBuiltInToolbarIsShown)
{
    std::filesystem::remove((programDir_.path() + "/data/toolbar.xml").toStdString());
    auto window = open();
    QToolBar* toolbar = window->findChild<QToolBar*>("toolbar");
    EXPECT_NE(toolbar->findChild<QObject*>("TB_EXIT"), nullptr);
    EXPECT_NE(toolbar->findChild<QObject*>("TB_DEFAULT"), nullptr);
}

} // namespace
