// The main window's member dialogs: the settings dialogs and the dialogs on one device, set up
// once by Init, and the commands that open them.

#include "app/Sonvard3.h"

#include "app/AppHandlerHost.h"
#include "app/DeviceRecordDialogs.h"
#include "app/DeviceUiHost.h"
#include "app/DeviceViews.h"
#include "app/GroupViews.h"
#include "app/LibraryTools.h"
#include "app/PasswordDlg2C.h"
#include "app/SettingsDialogs.h"
#include "app/Tr.h"
#include "shell/DeviceSystem.h"
#include "shell/SettingsRecords.h"
#include "shell/UserModes.h"
#include "widgets/StandardFont.h"
#include "widgets/ScaledFileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QStandardPaths>
#include <QToolBar>

namespace app {

using shell::MenuCommand;

// Needs the handler host, the toolbar and the library tools, which are dereferenced here without a
// test, so InitLibraryTools must run first. A short slot list grows and a longer one is not cut:
// three names become eight, the last five empty.
void Sonvard3::InitDialogs()
{
    // Eight shortcut slots, empty ones included, so that every slot command answers.
    if (settings_.SystemSlotNames.size() < shell::kSystemSlots)
        settings_.SystemSlotNames.resize(shell::kSystemSlots);
    SettingsDialogs::Hooks hooks;
    hooks.settingsApplied = [this] { settingsChanged(); };
    // The views may not exist yet when the hooks are made, so each call tests them again. A zoom
    // that comes before them changes no page.
    hooks.zoomPages = [this](double zoom) {
        if (deviceViews_)
            deviceViews_->ZoomPages(static_cast<float>(zoom));
        if (groupViews_)
            groupViews_->ZoomPages(static_cast<float>(zoom));
    };
    hooks.setStandardFont = [this](int height) { SetStandardFont(height); };
    hooks.loadStyle = [this] { LoadStyle(); };
    hooks.chooseSystemFile = [this] { return ChooseShortcutFile(); };
    // Asked at each call, so a change of user mode counts without building the dialogs again.
    hooks.mayChangePassword = [] { return shell::IsManufacturerMode(); };
    // The hooks are moved into the dialogs, so the local variable must not be used after this.
    settingsDialogs_ = std::make_unique<SettingsDialogs>(
        SettingsDialogs::Parts{*this, settings_, env_.login.State(), *handlerHost_, *toolbar_, env_.prompter,
                               std::move(hooks)});
    // The device system is handed over as a getter, because it can appear after this point; the
    // getter gives null until then. The name check likewise refuses every name while the device UI
    // is missing.
    deviceDialogs_ = std::make_unique<DeviceRecordDialogs>(DeviceRecordDialogs::Parts{
        *this, hub_, settings_, env_.prompter, [this] { return devices_.get(); },
        [this](const std::string& name, int devid) { return deviceUi_ && deviceUi_->IsDeviceNameOk(name, devid); },
        [] { return shell::IsManufacturerMode() || shell::IsDebugMode(); }});

    WindowCommands& c = commands_;
    c.Add(MenuCommand::UserSettings, [this] { UserSettingsCB(); });
    c.Add(MenuCommand::ManufacturerSettings, [this] { ManufacturerSettingsCB(); });
    c.Add(MenuCommand::EditSystemShortcuts, [this] { SystemShortcutsDlg(); });
    // The Product Manager is built when first opened: it lists the products the loading job
    // has not read yet at this point.
    InitLibraryMixer();
}

void Sonvard3::InitLibraryMixer() { libraries_->InitLibraryMixer(); }

// What the settings dialogs changed reaches the parts of the window that keep copies of it.
void Sonvard3::settingsChanged()
{
    // LiteVersion is a copy that GetMenuState reads, so changing the settings alone would leave
    // the menus on the old value.
    LiteVersion = settings_.LiteVersion;
    setWindowTitle(SetTitle());
    // Without a device system the two device settings are passed to nobody here; they stay in the
    // settings.
    if (devices_) {
        devices_->SetDefaultDeviceName(settings_.DefaultDeviceName);
        devices_->SetMergeSpecialParameters(settings_.MergeSpecialParameters);
    }
}

// Starts from the application's font, so properties not set here, such as weight, are kept. The
// height is in pixels, not points, and the style hint lets Qt pick another sans serif font where
// the family is missing.
void Sonvard3::SetStandardFont(int height)
{
    QFont standard = QApplication::font();
    standard.setFamily(QStringLiteral("Sans Serif"));
    standard.setStyleHint(QFont::SansSerif);
    standard.setPixelSize(height);
    // Drawing code that asks the widgets library for the font and the window's own child widgets
    // get the same font this way.
    widgets::SetStandardFont(standard);
    setFont(standard);
}

std::optional<std::string> Sonvard3::ChooseShortcutFile()
{
    // The folder of the last choice comes first; the documents folder serves only while none is
    // remembered.
    QString folder = QString::fromStdString(settings_.systemFileSelector.folder);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    widgets::ScaledFileDialog dialog(this, T("Load System"), folder);
    dialog.setObjectName("SystemFileDialog");
    // The file patterns stay outside the translated text, so a translation cannot change which
    // files are listed.
    dialog.setNameFilters({T("KELO System files") + " (*.dsy)", T("All files") + " (*)"});
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // Reached only after a file was chosen, so cancelling leaves the remembered folder as it was.
    settings_.systemFileSelector.Remember(dialog.directory().absolutePath().toStdString());
    return dialog.selectedFiles().front().toStdString();
}

// This and the following forwards use their dialogs object without a test, so they may be called
// only after InitDialogs.
void Sonvard3::UserSettingsCB() { settingsDialogs_->UserSettingsCB(); }

void Sonvard3::ManufacturerSettingsCB() { settingsDialogs_->ManufacturerSettingsCB(); }

void Sonvard3::SystemShortcutsDlg() { settingsDialogs_->SystemShortcutsDlg(); }

void Sonvard3::ShowInfoDlg(int devid) { deviceDialogs_->ShowInfoDlg(devid); }

void Sonvard3::EditDevice(int devid) { deviceDialogs_->EditDevice(devid); }

void Sonvard3::FillObjectList(int devid) { deviceDialogs_->FillObjectList(devid); }

// Also answers before InitDialogs, with false. The firmware device list asks it through a
// callback.
bool Sonvard3::ClearFirmware() const { return settingsDialogs_ && settingsDialogs_->ClearFirmware(); }

} // namespace app
