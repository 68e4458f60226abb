// The user, manufacturer and system-shortcut settings in the running main window, as tables:
// each control to its field of "config.bin" and back, what each setting changes when its dialog
// closes, the super-user password that is never shown, the shortcut slots that load the system
// files they name, and the dialogs and device rows following the chosen screen scale.

#include "DialogScript.h"
#include "ScreenScaleChoice.h"
#include "support/CutTexts.h"
#include "MainWindowFixture.h"
#include "SimWindowFixture.h"
#include "ModeAnswers.h"
#include "ModalAnswers.h"
#include "ModeAnswers.h"
#include "app/AppHandlerHost.h"
#include "app/DeviceViews.h"
#include "app/MaintenanceDialogs.h"
#include "app/MergerC.h"
#include "app/ManufacturerSettingsDialog.h"
#include "app/SettingsDialogs.h"
#include "app/SystemShortcutsDialog.h"
#include "app/UserSettingsDialog.h"
#include "device/ui/DeviceCtrl.h"
#include "base/Log.h"
#include "device/CDeviceHandler.h"
#include "device/NewBar_Group.h"
#include "guiobj/CBase.h"
#include "guiobj/CFactory.h"
#include "model/DescriptionFiles.h"
#include "shell/DeviceSystem.h"
#include "shell/LoginState.h"
#include "shell/SuperUserPassword.h"
#include "shell/UserModes.h"
#include "ModeAnswers.h"
#include "sysfile/SystemFileStore.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <mutex>

namespace {

class SettingsWindowTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        close();
        shell::SetLoginObject(nullptr);
        base::SetLogLevel(base::LogNone);
    }

    // The window in the given user level (the fixture's login object holds it).
    void openIn(int level)
    {
        ModeAnswers answers(level);
        login_.State().ModeDialog(answers, identity_);
        shell::SetLoginObject(&login_.State());
        window_ = open();
    }

    void close()
    {
        if (!window_)
            return;
        window_->EarlyClose();
        window_.reset();
    }

    // Writes the settings files and reads "config.bin" back.
    shell::MainSettings stored() { return storedSettings(*window_); }

    app::SettingsDialogs& dialogs() { return window_->GetSettingsDialogs(); }

    std::unique_ptr<app::Sonvard3> window_;
};

template <typename W>
W& Control(QWidget& dialog, const char* name)
{
    W* control = dialog.findChild<W*>(name);
    EXPECT_NE(control, nullptr) << name;
    return *control;
}

void Click(QWidget& dialog, const char* button) { Control<QPushButton>(dialog, button).click(); }

// One check box of a dialog and the field of the settings that keeps it.
struct CheckRow {
    const char* control;
    std::function<bool(const shell::MainSettings&)> field;
};

using UserSettingsTest = SettingsWindowTest;

TEST_F(UserSettingsTest, ControlsReachConfigBinAndComeBack)
{
    openIn(shell::LevelUser);
    WhileModal<app::UserSettingsDialog>(
        [](app::UserSettingsDialog& dialog) {
            Control<QLineEdit>(dialog, "defaultdevicename").setText("STAGE");
            Control<QCheckBox>(dialog, "SonvardLite").setChecked(true);
            Control<QSpinBox>(dialog, "MaxRetries").setValue(7);
            Control<QCheckBox>(dialog, "AutomaticReconnect").setChecked(false);
            Click(dialog, "close");
        },
        [this] { window_->UserSettingsCB(); });
    const shell::MainSettings kept = stored();
    EXPECT_EQ(kept.DefaultDeviceName, "STAGE");
    EXPECT_TRUE(kept.LiteVersion);
    EXPECT_EQ(window_->GetHandlerHost().GetMaxRetries(), 7) << "every reconnection takes it";
    EXPECT_TRUE(window_->windowTitle().endsWith(" - LITE"));
    // New devices are named after the default name.
    device::NewBar_Group entry;
    entry.Type = 110;
    entry.DevName = "NV-P12";
    window_->Devices().AddDeviceByMenu(entry);
    EXPECT_EQ(entry.UserName.rfind("STAGE", 0), 0u) << entry.UserName;

    // The next run shows what the file keeps; retries and reconnect start afresh.
    close();
    openIn(shell::LevelUser);
    WhileModal<app::UserSettingsDialog>(
        [](app::UserSettingsDialog& dialog) {
            EXPECT_EQ(Control<QLineEdit>(dialog, "defaultdevicename").text(), "STAGE");
            EXPECT_TRUE(Control<QCheckBox>(dialog, "SonvardLite").isChecked());
            EXPECT_EQ(Control<QSpinBox>(dialog, "MaxRetries").value(), 3);
            EXPECT_TRUE(Control<QCheckBox>(dialog, "AutomaticReconnect").isChecked());
            EXPECT_EQ(Control<QLineEdit>(dialog, "defaultdevicename").maxLength(), 14);
            // An emptied name gives the default one, as a file holding none does.
            Control<QLineEdit>(dialog, "defaultdevicename").clear();
            dialog.reject(); // the close box: handled as "close"
        },
        [this] { window_->UserSettingsCB(); });
    EXPECT_EQ(stored().DefaultDeviceName, "DEVICE");
}

// The controls of a device's page, built now when it was not yet.
std::vector<QWidget*> PageControls(app::Sonvard3& window, int devid)
{
    std::vector<QWidget*> controls;
    guiobj::CFactory* page = window.GetDeviceViews().DevicePage(devid);
    EXPECT_TRUE(page && page->GetCtrls(controls));
    return controls;
}

TEST_F(UserSettingsTest, TheScreenScaleIsChosenOnceAndScalesThePagesOnce)
{
    openIn(shell::LevelUser);
    device::NewBar_Group entry;
    entry.Type = 110;
    entry.DevName = "NV-P12";
    window_->Devices().AddDeviceByMenu(entry);
    guiobj::CFactory* page = window_->GetDeviceViews().DevicePage(entry.devid);
    ASSERT_NE(page, nullptr);
    const std::vector<QWidget*> controls = PageControls(*window_, entry.devid);
    ASSERT_FALSE(controls.empty());
    QWidget* control = controls.front();
    const QRect before = control->geometry();
    const int pageWidth = page->width();

    WhileModal<app::UserSettingsDialog>(
        [](app::UserSettingsDialog& dialog) {
            Control<QRadioButton>(dialog, "mid").setChecked(true);
            Click(dialog, "close");
        },
        [this] { window_->UserSettingsCB(); });
    EXPECT_EQ(dialogs().Scale().Factor(), 1.5);
    EXPECT_EQ(QApplication::font().pixelSize(), 18);
    EXPECT_NEAR(control->geometry().width(), before.width() * 1.5, 1.0);
    EXPECT_GT(page->width(), pageWidth) << "the page reaches as far as its scaled objects";

    // A page built after the choice looks like one built before: its texts are not scaled twice.
    device::NewBar_Group later = entry;
    later.devid = -1;
    later.UserName.clear();
    window_->Devices().AddDeviceByMenu(later);
    const std::vector<QWidget*> laterControls = PageControls(*window_, later.devid);
    ASSERT_EQ(laterControls.size(), controls.size());
    QStringList unlike;
    for (size_t i = 0; i < controls.size(); ++i) {
        const QWidget& now = *laterControls[i];
        const QWidget& earlier = *controls[i];
        if (!guiobj::CBase::FromWidget(controls[i]))
            continue;
        if (QFontInfo(now.font()).pixelSize() != QFontInfo(earlier.font()).pixelSize())
            unlike << QStringLiteral("%1: %2 px, not %3").arg(earlier.metaObject()->className())
                          .arg(QFontInfo(now.font()).pixelSize()).arg(QFontInfo(earlier.font()).pixelSize());
        // The pages of a tab control take the room its bar leaves them; the page places the rest.
        if (earlier.parentWidget() == page && now.geometry() != earlier.geometry())
            unlike << QStringLiteral("%1: placed elsewhere").arg(earlier.metaObject()->className());
    }
    EXPECT_EQ(unlike.join(", ").toStdString(), "");
    // So does one whose template is first built now: no text is larger than the standard font.
    device::NewBar_Group other;
    other.Type = 120;
    other.DevName = "NV-P44";
    window_->Devices().AddDeviceByMenu(other);
    QStringList larger;
    for (QWidget* control : PageControls(*window_, other.devid))
        if (guiobj::CBase::FromWidget(control) && QFontInfo(control->font()).pixelSize() > 18)
            larger << QStringLiteral("%1: %2 px").arg(control->metaObject()->className()).arg(QFontInfo(control->font()).pixelSize());
    EXPECT_EQ(larger.join(", ").toStdString(), "");

    // Closing again changes nothing: the switch is gone and the pages keep their size; the dialog
    // leaves no empty room where the switch was.
    WhileModal<app::UserSettingsDialog>(
        [](app::UserSettingsDialog& dialog) {
            EXPECT_FALSE(Control<QWidget>(dialog, "ScreenScale").isVisible());
            EXPECT_EQ(dialog.height(), dialog.minimumSizeHint().height());
            Click(dialog, "close");
        },
        [this] { window_->UserSettingsCB(); });
    EXPECT_NEAR(control->geometry().width(), before.width() * 1.5, 1.0);
    EXPECT_EQ(QApplication::font().pixelSize(), 18);
    window_->SetStandardFont(12);
}

TEST_F(UserSettingsTest, ADamagedOrOlderConfigBinGivesTheDefaultsWithALogLine)
{
    std::vector<std::string> lines;
    std::mutex linesLock;
    base::SetLogSink([&](std::string_view line) {
        std::lock_guard lock(linesLock);
        lines.emplace_back(line);
    });
    shell::MainSettings changed;
    changed.DefaultDeviceName = "HALL";
    changed.DebugLevel = 6;
    std::string file = shell::EncodeMainSettings(changed);
    std::string older = file.substr(0, file.size() - 8); // the envelope alone still reads
    older.erase(older.size() - 12, 1);                  // but a field short: another version
    for (const std::string& bytes : {std::string("garbage"), file.substr(0, file.size() / 2), older}) {
        lines.clear();
        std::string error;
        ASSERT_TRUE(platform::WriteFileAtomically(userDir_.path().toStdString() + "/config.bin", bytes, error));
        openIn(shell::LevelUser);
        shell::MainSettings defaults;
        defaults.SystemSlotNames.resize(8); // every run offers eight slots
        EXPECT_EQ(window_->Settings(), defaults);
        {
            std::lock_guard lock(linesLock);
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                return line.find("config.bin") != std::string::npos;
            }));
        }
        close();
    }
    base::SetLogSink({});
}

using ManufacturerSettingsTest = SettingsWindowTest;

TEST_F(ManufacturerSettingsTest, ControlsReachConfigBinAndComeBack)
{
    const CheckRow rows[] = {
        {"UserCanEditSpeakerLibrary", [](const auto& s) { return s.UserCanEditSpeakerLibrary; }},
        {"UserCanEditPresetLibrary", [](const auto& s) { return s.UserCanEditPresetLibrary; }},
        {"MergeSpecialParameters", [](const auto& s) { return s.MergeSpecialParameters; }},
        {"InformUpdateRequired", [](const auto& s) { return s.InformUpdateRequired; }},
        {"InformDevicesSameName", [](const auto& s) { return s.InformDevicesSameName; }},
        {"SYSTEMEDITABLE", [](const auto& s) { return s.systemEditable != 0; }},
        {"HideToolbar", [](const auto& s) { return s.hideToolbar != 0; }},
    };
    openIn(shell::LevelManufacturer);
    const shell::MainSettings defaults;
    // Every box turned over, the level set to "Info".
    WhileModal<app::ManufacturerSettingsDialog>(
        [&](app::ManufacturerSettingsDialog& dialog) {
            for (const CheckRow& row : rows) {
                auto& box = Control<QCheckBox>(dialog, row.control);
                EXPECT_EQ(box.isChecked(), row.field(defaults)) << row.control;
                box.setChecked(!box.isChecked());
            }
            EXPECT_EQ(Control<QComboBox>(dialog, "debuglevel").currentText(), "Warning");
            Control<QComboBox>(dialog, "debuglevel").setCurrentIndex(6);
            Control<QCheckBox>(dialog, "ClearFirmware").setChecked(true);
            dialog.reject();
        },
        [this] { window_->ManufacturerSettingsCB(); });
    const shell::MainSettings kept = stored();
    for (const CheckRow& row : rows)
        EXPECT_EQ(row.field(kept), !row.field(defaults)) << row.control;
    EXPECT_EQ(kept.DebugLevel, 6);
    EXPECT_EQ(base::GetLogLevel(), 6) << "the program's level follows at once";
    EXPECT_TRUE(window_->ClearFirmware());
    EXPECT_TRUE(window_->Devices().MergeSpecialParameters());

    close();
    openIn(shell::LevelManufacturer);
    WhileModal<app::ManufacturerSettingsDialog>(
        [&](app::ManufacturerSettingsDialog& dialog) {
            for (const CheckRow& row : rows)
                EXPECT_EQ(Control<QCheckBox>(dialog, row.control).isChecked(), !row.field(defaults)) << row.control;
            EXPECT_EQ(Control<QComboBox>(dialog, "debuglevel").currentData().toInt(), 6);
            EXPECT_FALSE(Control<QCheckBox>(dialog, "ClearFirmware").isChecked()) << "not kept between runs";
            dialog.reject();
        },
        [this] { window_->ManufacturerSettingsCB(); });
}

TEST_F(ManufacturerSettingsTest, TheLevelListAndTheToolbarFollowTheDialog)
{
    openIn(shell::LevelManufacturer);
    auto* toolbar = window_->findChild<QToolBar*>("toolbar");
    ASSERT_NE(toolbar, nullptr);
    const struct {
        bool hide;
        bool withClose; // else the close box
        bool shownAfter;
    } rows[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, true}};
    for (const auto& row : rows) {
        WhileModal<app::ManufacturerSettingsDialog>(
            [&](app::ManufacturerSettingsDialog& dialog) {
                auto& levels = Control<QComboBox>(dialog, "debuglevel");
                ASSERT_EQ(levels.count(), 8);
                EXPECT_EQ(levels.itemText(0), "None");
                EXPECT_EQ(levels.itemText(7), "Debug");
                for (int i = 0; i < levels.count(); ++i)
                    EXPECT_EQ(levels.itemData(i).toInt(), i);
                Control<QCheckBox>(dialog, "HideToolbar").setChecked(row.hide);
                if (row.withClose)
                    Click(dialog, "close");
                else
                    dialog.reject();
            },
            [this] { window_->ManufacturerSettingsCB(); });
        EXPECT_EQ(toolbar->isVisible(), row.shownAfter) << row.hide << row.withClose;
    }
}

TEST_F(ManufacturerSettingsTest, ThePasswordIsNeverShownAndOnlyATypedOneReplacesIt)
{
    ASSERT_TRUE(login_.State().SetSuperUserPassword("old-secret"));
    openIn(shell::LevelManufacturer);
    const std::string before = login_.State().SuperUserPasswordRecord();
    const auto run = [this](const std::string& typed) {
        WhileModal<app::ManufacturerSettingsDialog>(
            [&](app::ManufacturerSettingsDialog& dialog) {
                auto& field = Control<QLineEdit>(dialog, "SupeUserPWD");
                EXPECT_TRUE(field.text().isEmpty()) << "the field starts empty";
                EXPECT_EQ(field.echoMode(), QLineEdit::Password);
                EXPECT_EQ(field.maxLength(), 16);
                EXPECT_TRUE(field.isEnabled());
                field.setText(QString::fromStdString(typed));
                Click(dialog, "close");
            },
            [this] { window_->ManufacturerSettingsCB(); });
    };
    run("");
    EXPECT_EQ(login_.State().SuperUserPasswordRecord(), before) << "an empty field changes nothing";
    run("new-secret");
    const std::string record = login_.State().SuperUserPasswordRecord();
    EXPECT_NE(record, before);
    EXPECT_TRUE(shell::CheckSuperUserPassword("new-secret", record));
    EXPECT_EQ(record.find("new-secret"), std::string::npos);
    run("");
    EXPECT_EQ(login_.State().SuperUserPasswordRecord(), record);
    EXPECT_TRUE(Control<QLineEdit>(dialogs().ManufacturerSettings(), "SupeUserPWD").text().isEmpty())
        << "nothing typed stays in the closed dialog";
}

TEST_F(ManufacturerSettingsTest, OutsideManufacturerModeThePasswordIsNotOffered)
{
    openIn(shell::LevelUser);
    WhileModal<app::ManufacturerSettingsDialog>(
        [](app::ManufacturerSettingsDialog& dialog) {
            EXPECT_FALSE(Control<QLineEdit>(dialog, "SupeUserPWD").isEnabled());
            dialog.reject();
        },
        [this] { window_->ManufacturerSettingsCB(); });
}

using SystemShortcutSettingsTest = SettingsWindowTest;

TEST_F(SystemShortcutSettingsTest, SlotsAndAutoUpdateReachConfigBinOnlyWhenClosedWithClose)
{
    openIn(shell::LevelManufacturer);
    const std::string chosen = (programDir_.path() + "/chosen.dsy").toStdString();
    {
        std::string error;
        ASSERT_TRUE(platform::WriteFileAtomically(chosen, "x", error));
    }
    // The window's close box: names typed and chosen are dropped, the option stays.
    WhileModal<app::SystemShortcutsDialog>(
        [&](app::SystemShortcutsDialog& dialog) {
            Control<QLineEdit>(dialog, "SYSTEMNAME1").setText("typed.dsy");
            ModalAnswers answers;
            answers.File(chosen);
            Click(dialog, "LOADSYSTEM3");
            EXPECT_TRUE(answers.AllAnswered());
            EXPECT_EQ(Control<QLineEdit>(dialog, "SYSTEMNAME3").text().toStdString(), QFileInfo(QString::fromStdString(chosen)).absoluteFilePath().toStdString());
            Control<QCheckBox>(dialog, "AUTOUPDATE").setChecked(true);
            dialog.reject();
        },
        [this] { window_->SystemShortcutsDlg(); });
    shell::MainSettings kept = stored();
    EXPECT_EQ(kept.SystemSlotNames, std::vector<std::string>(8)) << "slot 3 keeps its old name";
    EXPECT_EQ(kept.autoUpdate, 1);

    // "Close": the names are taken, in order.
    WhileModal<app::SystemShortcutsDialog>(
        [&](app::SystemShortcutsDialog& dialog) {
            EXPECT_TRUE(Control<QLineEdit>(dialog, "SYSTEMNAME1").text().isEmpty()) << "the list is shown afresh";
            for (int slot = 1; slot <= 8; ++slot)
                Control<QLineEdit>(dialog, ("SYSTEMNAME" + std::to_string(slot)).c_str())
                    .setText(QString("slot%1.dsy").arg(slot));
            Control<QCheckBox>(dialog, "AUTOUPDATE").setChecked(false);
            Click(dialog, "ok");
        },
        [this] { window_->SystemShortcutsDlg(); });
    kept = stored();
    ASSERT_EQ(kept.SystemSlotNames.size(), 8u);
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_EQ(kept.SystemSlotNames[size_t(slot - 1)], "slot" + std::to_string(slot) + ".dsy");
    EXPECT_EQ(kept.autoUpdate, 0);

    close();
    openIn(shell::LevelManufacturer);
    WhileModal<app::SystemShortcutsDialog>(
        [](app::SystemShortcutsDialog& dialog) {
            EXPECT_EQ(Control<QLineEdit>(dialog, "SYSTEMNAME8").text(), "slot8.dsy");
            EXPECT_FALSE(Control<QCheckBox>(dialog, "AUTOUPDATE").isChecked());
            dialog.reject();
        },
        [this] { window_->SystemShortcutsDlg(); });
}

// A config.bin near its bound (a long scan range of an earlier run fills it) and long shortcut
// names typed in: "Close" names the bytes the settings would take and the bound, and the dialog
// stays open with the names, so that the user may shorten them; names that fit are then taken.
// Nothing a start would refuse is written: the file stays as it was until names fit.
TEST_F(SystemShortcutSettingsTest, NamesThatWouldPushConfigBinPastItsBoundAreToldInTheDialog)
{
    shell::MainSettings nearTheBound;
    nearTheBound.scanFrom = std::string(shell::kMaxConfigFileBytes - 40000, '1');
    nearTheBound.SystemSlotNames.resize(8);
    storeSettings(nearTheBound);
    const std::string config = userDir_.path().toStdString() + "/config.bin";
    std::string before;
    ASSERT_TRUE(model::ReadFileBytes(config, before, shell::kMaxConfigFileBytes));
    openIn(shell::LevelManufacturer);
    // Each name's length takes 5 bytes, not 1. Room is kept for the texts set elsewhere at their
    // longest: the scan range's end 13 -> 15 bytes (its start is longer already), the default
    // device name 6 -> 42, the file dialog folder 0 -> 4095 bytes, whose length then takes 5.
    constexpr std::size_t kRoomForTypedTexts = 2 + 36 + 4095 + 4;
    const QString told = QString("The shortcut names are too long: with them the settings may take %1 bytes, and at "
                                 "most %2 bytes are stored. Shorten them to keep them.")
                             .arg(before.size() + 8 * (8000 + 4) + kRoomForTypedTexts)
                             .arg(shell::kMaxConfigFileBytes);
    WhileModal<app::SystemShortcutsDialog>(
        [&](app::SystemShortcutsDialog& dialog) {
            for (int slot = 1; slot <= 8; ++slot)
                Control<QLineEdit>(dialog, ("SYSTEMNAME" + std::to_string(slot)).c_str()).setText(QString(8000, 'n'));
            Click(dialog, "ok");
            EXPECT_TRUE(prompter_.Shown().contains(told)) << prompter_.Shown().join("\n").toStdString();
            EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
            EXPECT_EQ(Control<QLineEdit>(dialog, "SYSTEMNAME8").text(), QString(8000, 'n')) << "with the names";
            EXPECT_TRUE(window_->StoreSettingsFiles());
            std::string kept;
            EXPECT_TRUE(model::ReadFileBytes(config, kept, shell::kMaxConfigFileBytes));
            EXPECT_EQ(kept, before) << "nothing a start would refuse is written";
            for (int slot = 5; slot <= 8; ++slot)
                Control<QLineEdit>(dialog, ("SYSTEMNAME" + std::to_string(slot)).c_str()).setText("short.dsy");
            Click(dialog, "ok");
            EXPECT_FALSE(dialog.isVisible()) << "names that fit are taken";
        },
        [this] { window_->SystemShortcutsDlg(); });
    EXPECT_EQ(window_->Settings().SystemSlotNames.back(), "short.dsy");
    EXPECT_EQ(stored().SystemSlotNames.front(), std::string(8000, 'n'));
}

// Names that fit config.bin only while the other texts stay short are told at "Close" too: the
// default device name, the scan range or the file dialog folder set afterwards would push the
// file past its bound. Names that leave room for them at their longest are taken. (A field takes
// at most 32767 characters, so only a file filled by an earlier run comes near the bound.)
TEST_F(SystemShortcutSettingsTest, NamesLeaveRoomForTheTextsTypedElsewhere)
{
    // An earlier run's address change text fills the file so that eight names of 8000 bytes
    // bring it to 1000 bytes below its bound: each empty name took 1 byte, each long one takes 5
    // and its characters.
    shell::MainSettings earlier;
    earlier.SystemSlotNames.resize(8);
    earlier.IpChangeAddress = std::string(1000, 'a');
    const std::size_t sized = shell::EncodeMainSettings(earlier).size();
    earlier.IpChangeAddress.resize(1000 + shell::kMaxConfigFileBytes - 1000 - 8 * (8000 + 4) - sized, 'a');
    storeSettings(earlier);
    openIn(shell::LevelManufacturer);
    const auto typeNames = [](app::SystemShortcutsDialog& dialog, int length) {
        for (int slot = 1; slot <= 8; ++slot)
            Control<QLineEdit>(dialog, ("SYSTEMNAME" + std::to_string(slot)).c_str()).setText(QString(length, 'n'));
    };
    WhileModal<app::SystemShortcutsDialog>(
        [&](app::SystemShortcutsDialog& dialog) {
            typeNames(dialog, 8000);
            Click(dialog, "ok");
            EXPECT_TRUE(prompter_.Shown().join("\n").contains("The shortcut names are too long"))
                << prompter_.Shown().join("\n").toStdString();
            EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
            // 8 x 600 bytes shorter: room for the 4137 bytes the other texts may take at most.
            typeNames(dialog, 7400);
            Click(dialog, "ok");
            EXPECT_FALSE(dialog.isVisible()) << "names that leave room are taken";
        },
        [this] { window_->SystemShortcutsDlg(); });
    EXPECT_EQ(stored().SystemSlotNames.front().size(), 7400u);
}

// Settings that would take more than a start reads (a long scan range of an earlier run fills
// config.bin, and a longer default name pushes it past its bound) are told when the window is
// closed, while it still stands: the box names config.bin with the bytes it would take and the
// bound. The user goes back to the program, shortens the name and closes it with the settings
// stored.
TEST_F(UserSettingsTest, SettingsPastTheirBoundAreToldWhenTheWindowClosesAndTheUserMayGoBack)
{
    constexpr std::uint64_t kBound = std::uint64_t(1) << 20;
    shell::MainSettings nearTheBound;
    nearTheBound.DefaultDeviceName = "D";
    nearTheBound.SystemSlotNames.resize(8);
    nearTheBound.scanFrom = std::string(kBound - 40000, '1');
    const std::size_t filled = shell::EncodeMainSettings(nearTheBound).size();
    nearTheBound.scanFrom.resize(nearTheBound.scanFrom.size() + (kBound - 5 - filled), '1');
    ASSERT_EQ(shell::EncodeMainSettings(nearTheBound).size(), kBound - 5) << "5 bytes below the bound";
    storeSettings(nearTheBound);
    const std::string config = userDir_.path().toStdString() + "/config.bin";
    std::string before;
    ASSERT_TRUE(model::ReadFileBytes(config, before, kBound));
    prompter_ = app::Prompter(true, {"Back to the Program"});
    openIn(shell::LevelUser);
    const auto setName = [this](const char* name) {
        WhileModal<app::UserSettingsDialog>(
            [name](app::UserSettingsDialog& dialog) {
                Control<QLineEdit>(dialog, "defaultdevicename").setText(name);
                Click(dialog, "close");
            },
            [this] { window_->UserSettingsCB(); });
    };
    setName("STAGE-LEFT-AMP"); // 13 bytes more than "D"

    window_->close();
    const QString told = QString("The settings could not be stored:\n%1: it would take %2 bytes, more than the %3 bytes "
                                 "a start reads\n\nGo back to the program to mend this and quit again, or quit without "
                                 "storing them.")
                             .arg(QString::fromStdString(config))
                             .arg(kBound + 8)
                             .arg(kBound);
    EXPECT_EQ(prompter_.Shown(), QStringList{told});
    EXPECT_TRUE(window_->isVisible()) << "back in the program";
    EXPECT_FALSE(window_->SettingsStoredOnClose().has_value());
    std::string kept;
    ASSERT_TRUE(model::ReadFileBytes(config, kept, kBound));
    EXPECT_EQ(kept, before) << "nothing a start would refuse is written";

    setName("DEV");
    window_->close();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(window_->SettingsStoredOnClose(), std::optional<bool>(true));
    EXPECT_EQ(prompter_.Shown().size(), 1) << "nothing more to tell";
    ASSERT_TRUE(model::ReadFileBytes(config, kept, kBound));
    shell::MainSettings stored;
    ASSERT_TRUE(shell::DecodeMainSettings(kept, stored));
    EXPECT_EQ(stored.DefaultDeviceName, "DEV");
}

TEST_F(SystemShortcutSettingsTest, EverySlotLoadsTheSystemFileItNames)
{
    openIn(shell::LevelManufacturer);
    shell::DeviceSystem& devices = window_->Devices();
    const sysfile::SystemFileKeys keys{identity_.FileKey, false};
    std::vector<std::string> files;
    for (int slot = 1; slot <= 8; ++slot) {
        window_->ClearSystem();
        ASSERT_NE(PlanDevice(*window_, 110, "NV-P12", "slot" + std::to_string(slot)), -1);
        files.push_back((userDir_.path() + QString("/system%1.dsy").arg(slot)).toStdString());
        std::string error;
        ASSERT_TRUE(sysfile::WriteSystemFile(files.back(), window_->SaveSystemFile(), keys, error)) << error;
    }
    window_->ClearSystem();
    WhileModal<app::SystemShortcutsDialog>(
        [&](app::SystemShortcutsDialog& dialog) {
            // Kept in reverse: slot n names the file of system 9 - n.
            for (int slot = 1; slot <= 8; ++slot)
                Control<QLineEdit>(dialog, ("SYSTEMNAME" + std::to_string(slot)).c_str())
                    .setText(QString::fromStdString(files[size_t(8 - slot)]));
            Click(dialog, "ok");
        },
        [this] { window_->SystemShortcutsDlg(); });
    for (int slot = 1; slot <= 8; ++slot) {
        window_->LoadSystemSlot(slot);
        std::vector<std::string> names;
        devices.ForEachHandler([&names](device::CDeviceHandler& handler) { names.push_back(handler.GetUserName()); });
        EXPECT_EQ(names, std::vector<std::string>{"slot" + std::to_string(9 - slot)}) << "slot " << slot;
    }
}

using DialogSetUpTest = SettingsWindowTest;

// What the window's dialog set-up leaves in every member dialog before any of them opens: its
// title and its size, which is also the smallest it can be made, and the run's own defaults.
TEST_F(DialogSetUpTest, EveryMemberDialogHasItsTitleSizeAndRunDefaults)
{
    openIn(shell::LevelManufacturer);
    struct Row {
        const char* name;
        const char* title;
        int width, height;
    };
    const Row rows[] = {
        {"SystemSettings", "System Shortcuts", 508, 432},
        {"UserSettings", "User Settings", 456, 260},
        {"ManuSettings", "Manufacturer Settings", 456, 360},
        {"EditObjectlist", "EditObjectlistLayout", 1120, 564},
        {"LibraryMixer", "Library Mixer", 748, 572},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto dialogs = window_->findChildren<QDialog*>(row.name);
        ASSERT_EQ(dialogs.size(), 1) << "set up once";
        const QDialog& dialog = *dialogs.front();
        EXPECT_EQ(dialog.windowTitle(), row.title);
        EXPECT_GE(dialog.minimumWidth(), row.width);
        EXPECT_GE(dialog.minimumHeight(), row.height);
        EXPECT_EQ(dialog.size(), dialog.minimumSize());
    }
    auto& user = *window_->findChild<QDialog*>("UserSettings");
    EXPECT_EQ(Control<QSpinBox>(user, "MaxRetries").value(), 3);
    EXPECT_TRUE(Control<QCheckBox>(user, "AutomaticReconnect").isChecked());
    auto& levels = Control<QComboBox>(*window_->findChild<QDialog*>("ManuSettings"), "debuglevel");
    const char* texts[] = {"None", "EMERGE", "Alert", "Critical", "Warning", "Note", "Info", "Debug"};
    ASSERT_EQ(levels.count(), 8);
    for (int value = 0; value < 8; ++value) {
        EXPECT_EQ(levels.itemText(value), texts[value]);
        EXPECT_EQ(levels.itemData(value).toInt(), value);
    }
    // The mixer's four lists with their number and name columns.
    auto& mixer = *window_->findChild<QDialog*>("LibraryMixer");
    for (const char* list : {"PresetArrayLeft", "PresetArrayRight", "SpeakerArrayLeft", "SpeakerArrayRight"}) {
        auto& table = Control<QTableWidget>(mixer, list);
        ASSERT_EQ(table.columnCount(), 2) << list;
        const QString kind = QString(list).startsWith("Preset") ? "Preset" : "Speaker";
        EXPECT_EQ(table.horizontalHeaderItem(0)->text(), kind + " No.") << list;
        EXPECT_EQ(table.horizontalHeaderItem(1)->text(), kind + " Name") << list;
    }
}

// The captions of a window that its width cuts: labels (but wrapped ones) and buttons narrower
// than their text needs.
QStringList CutCaptions(QWidget& window)
{
    QStringList cut;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        auto* label = qobject_cast<QLabel*>(child);
        auto* button = qobject_cast<QAbstractButton*>(child);
        const bool caption = (label && !label->wordWrap() && !label->text().isEmpty()) || button;
        if (caption && child->isVisible() && child->width() < child->sizeHint().width())
            cut << (label ? label->text() : button->text());
    }
    return cut;
}

// The shown columns of a grid that lie beyond its visible area or are narrower than their title.
QStringList CutColumns(const QTableWidget& grid)
{
    QStringList cut;
    for (int column = 0; column < grid.columnCount(); ++column) {
        if (grid.isColumnHidden(column))
            continue;
        const QString title = grid.horizontalHeaderItem(column) ? grid.horizontalHeaderItem(column)->text() : QString();
        if (grid.columnViewportPosition(column) + grid.columnWidth(column) > grid.viewport()->width())
            cut << title + ": off the grid";
        else if (grid.columnWidth(column) < grid.horizontalHeader()->sectionSizeHint(column))
            cut << title + ": title cut";
    }
    return cut;
}

class ScreenScaleWindowTest : public SimWindowTest {
protected:
    void TearDown() override
    {
        QApplication::setFont(font_);
        SimWindowTest::TearDown();
    }

    const QFont font_ = QApplication::font();
};

// After "mid" or "high" the dialogs grow by the scale (as far as the screen holds them) and as
// far as their captions need, and the rows of the device list become as high as the names in
// them.
TEST_F(ScreenScaleWindowTest, DialogsAndDeviceRowsFollowTheChosenScale)
{
    OpenWithDevices({{"127.0.38.1", 110}, {"127.0.38.2", 120}});
    NameSimDevice(0, "stage left");
    NameSimDevice(1, "delay tower");
    const struct {
        const char* choice;
        double factor;
    } rows[] = {{"mid", 1.5}, {"high", 2.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.choice);
        if (!window_)
            window_ = open();
        const std::vector<int> devids{AddFound(0, "NV-P12", 601), AddFound(1, "NV-P44", 602)};
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return window_->Devices().FindDeviceHandler(devids[1])->GetUserName() == "delay tower";
        }, 5000));
        ChooseScreenScale(*window_, row.choice);
        ASSERT_EQ(QApplication::font().pixelSize(), int(row.factor * 12));

        window_->ShowMergerDlg(-1);
        app::SettingsDialogs& settings = window_->GetSettingsDialogs();
        const struct {
            QDialog* dialog;
            QSize layout;
        } dialogs[] = {
            {&settings.UserSettings(), {456, 0}}, // as high as what is left without the spent scale
            {&settings.ManufacturerSettings(), {456, 360}},
            {&settings.SystemShortcuts(), {508, 432}},
            {&window_->Maintenance()->Merger(), {908, 508}},
        };
        QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
        for (const auto& [dialog, layout] : dialogs) {
            SCOPED_TRACE(dialog->objectName().toStdString());
            dialog->show();
            QApplication::processEvents();
            // The layout size zoomed, as far as the screen holds it with the dialog's frame.
            const QSize zoomed = (QSizeF(layout) * row.factor).toSize();
            const QRect screen = dialog->screen()->availableGeometry();
            const QSize frame = dialog->frameGeometry().size() - dialog->size();
            const QSize least = zoomed.boundedTo(screen.size() - frame);
            EXPECT_GE(dialog->width(), least.width());
            EXPECT_GE(dialog->height(), least.height());
            EXPECT_TRUE(screen.contains(dialog->frameGeometry())) << "off the screen";
            EXPECT_EQ(CutCaptions(*dialog).join(", ").toStdString(), "") << "captions cut";
            // A grid of a dialog as wide as the screen may scroll.
            if (dialog->frameGeometry().width() < screen.width()) {
                for (auto* grid : dialog->findChildren<QTableWidget*>())
                    EXPECT_EQ(CutColumns(*grid).join(", ").toStdString(), "") << grid->objectName().toStdString();
            }
            dialog->grab().save(QString(SONVARD_BINARY_DIR "/test-output/app/scale-%1-%2.png")
                                    .arg(row.choice, dialog->objectName()));
            dialog->hide();
        }
        window_->CloseMergerDlg();

        auto* tree = window_->findChild<QTreeWidget*>("DeviceTree");
        ASSERT_NE(tree, nullptr);
        tree->window()->grab().save(QString(SONVARD_BINARY_DIR "/test-output/app/scale-%1-main.png").arg(row.choice));
        QRect above;
        int tiles = 0;
        for (int item = 0; item < tree->topLevelItemCount(); ++item) {
            QWidget* holder = tree->itemWidget(tree->topLevelItem(item), 0);
            const auto* tile = holder ? dynamic_cast<deviceui::DeviceCtrl*>(holder->childAt(holder->rect().center()))
                                      : nullptr;
            if (!tile)
                continue;
            ++tiles;
            const QRect rowRect = tree->visualItemRect(tree->topLevelItem(item));
            EXPECT_GE(tile->height(), tile->fontMetrics().height() + 2) << "the name fits its tile";
            EXPECT_GE(rowRect.height(), tile->height()) << "the tile fits its row";
            EXPECT_FALSE(rowRect.intersects(above)) << "rows do not overlap";
            above = rowRect;
        }
        EXPECT_EQ(tiles, 2);

        // The unit lists framed into the pages' fields (a delay's "ms") show their entries whole.
        QStringList cutLists;
        for (int devid : devids)
            for (QWidget* control : PageControls(*window_, devid))
                for (auto* list : control->findChildren<QComboBox*>(Qt::FindDirectChildrenOnly)) {
                    if (list->isHidden() || list->count() == 0 || list->width() >= ListWidthNeeded(*list))
                        continue;
                    cutLists << QStringLiteral("%1 %2 px").arg(list->currentText()).arg(list->width());
                    control->grab().save(QString(SONVARD_BINARY_DIR "/test-output/app/scale-%1-cut-list.png").arg(row.choice));
                }
        EXPECT_EQ(cutLists.join(", ").toStdString(), "");
        window_->EarlyClose();
        window_.reset();
        QApplication::setFont(font_);
    }
}

} // namespace
