#pragma once

// A main window over a copy of the built program folder, with its own user folder.

#include "app/AppOptions.h"
#include "app/DesignerHost.h"
#include "app/PasswordDlg2C.h"
#include "app/Prompter.h"
#include "app/Sonvard3.h"
#include "app/TableTranslator.h"
#include "device/NewBar_Group.h"
#include "guiobj/GuiKinds.h"
#include "model/DescriptionFiles.h"
#include "platform/AtomicFile.h"
#include "shell/DeviceSystem.h"
#include "shell/MainSettings.h"
#include "shell/ManufacturerIdentity.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        guiobj::RegisterGuiKinds();
        QCoreApplication::installTranslator(&translator_);
        std::filesystem::copy(SONVARD_BINARY_DIR "/data", (programDir_.path() + "/data").toStdString(),
                              std::filesystem::copy_options::recursive);
        identity_.ManufacturerId = 2;
        identity_.ManufacturerName = "Nordvik Audio Systems";
        identity_.FileKey = identity_.keys.GuiFilesKey(identity_.ManufacturerName);
        options_.loopbackOnly = true; // tests never send beyond loopback
        options_.autoCloseMs = 0;
    }

    std::unique_ptr<app::Sonvard3> open()
    {
        app::ProgramPaths paths{(programDir_.path() + "/data").toStdString(), userDir_.path().toStdString(), "sonvard"};
        auto window = std::make_unique<app::Sonvard3>(app::Sonvard3::Environment{paths, identity_, login_, options_, prompter_});
        window->Init();
        QSignalSpy loaded(window.get(), &app::Sonvard3::LoadingFinished);
        window->show();
        EXPECT_TRUE(loaded.wait(kLoadingBoundMs)) << "the program folder did not load";
        return window;
    }

    // Loading the program folder is this process's own work, which a machine busy with other
    // processes stretches many times over: about 2 s alone, more than 20 s beside a whole suite
    // run two per core. The bound only keeps a load that never ends from holding the test until
    // ctest's time-out.
    static constexpr int kLoadingBoundMs = 120000;

    void storeSettings(shell::MainSettings settings)
    {
        std::string error;
        ASSERT_TRUE(platform::WriteFileAtomically(userDir_.path().toStdString() + "/config.bin",
                                                  shell::EncodeMainSettings(settings), error));
    }

    // Has the window write its settings files, and reads "config.bin" back.
    shell::MainSettings storedSettings(app::Sonvard3& window)
    {
        EXPECT_TRUE(window.StoreSettingsFiles());
        std::string bytes;
        EXPECT_TRUE(model::ReadFileBytes(userDir_.path().toStdString() + "/config.bin", bytes));
        shell::MainSettings settings;
        EXPECT_TRUE(shell::DecodeMainSettings(bytes, settings));
        return settings;
    }

    // A planned device of a product with its tile in the rack designer, as the designer's Add
    // menu makes one (a system holds the devices that stand in the rack). Its key, -1 on failure.
    static int PlanDevice(app::Sonvard3& window, int type, const std::string& product, const std::string& name = {})
    {
        device::NewBar_Group entry;
        entry.Type = type;
        entry.DevName = product;
        entry.UserName = name;
        window.Devices().AddDeviceByMenu(entry);
        device::DeviceInfo info;
        if (entry.devid == -1 || window.Devices().GetDeviceInfo(entry.devid, info) != 0)
            return -1;
        window.Designer().PlaceDeviceCtrl(info, {});
        return entry.devid;
    }

    // The entry of a menu of the menu bar as the menu shows it when it opens; null when missing.
    static QAction* MenuEntry(app::Sonvard3& window, const char* menuName, const char* entryName)
    {
        QMenu* menu = window.menuBar()->findChild<QMenu*>(menuName);
        if (!menu)
            return nullptr;
        emit menu->aboutToShow();
        return menu->findChild<QAction*>(entryName);
    }

    // The panes docked at the left, in the order the window makes them.
    static std::vector<std::string> paneNames(app::Sonvard3& window)
    {
        std::vector<std::string> names;
        for (const char* name : {"DeviceList", "DevManager", "GroupManager", "NewGroupManager"}) {
            auto* pane = window.findChild<QDockWidget*>(name);
            if (pane && window.dockWidgetArea(pane) == Qt::LeftDockWidgetArea)
                names.push_back(name);
        }
        return names;
    }

    app::TableTranslator translator_;
    QTemporaryDir programDir_;
    QTemporaryDir userDir_;
    shell::ManufacturerIdentity identity_;
    app::AppOptions options_;
    app::Prompter prompter_{true};
    app::PasswordDlg2C login_{{}, "", prompter_};
};

