/*
 * Opens the user, manufacturer and shortcut dialogs and carries their contents to and from the
 * settings. Each entry method follows the same path: read a record from the settings, give it to
 * the dialog, run it modally, then apply the record it holds afterwards. The dialogs live as long
 * as this object and call back into it through the actions set in the constructor. Hooks are
 * optional and tested before use.
 */
#include "app/SettingsDialogs.h"

#include "app/AppHandlerHost.h"
#include "app/ManufacturerSettingsDialog.h"
#include "app/Prompter.h"
#include "app/SystemShortcutsDialog.h"
#include "app/Tr.h"
#include "app/UserSettingsDialog.h"
#include "base/Log.h"
#include "shell/LoginState.h"
#include "shell/MainSettings.h"
#include "shell/SettingsRecords.h"

#include <QToolBar>

namespace app {

// The dialogs are also children of the window, which deletes its children; this object must
// therefore be destroyed before the window.
SettingsDialogs::SettingsDialogs(Parts parts)
    : parts_(std::move(parts)),
      user_(std::make_unique<UserSettingsDialog>(&parts_.window)),
      manufacturer_(std::make_unique<ManufacturerSettingsDialog>(&parts_.window)),
      shortcuts_(std::make_unique<SystemShortcutsDialog>(&parts_.window))
{
    shortcuts_->SetOpenAction([this](int slot) { SelectSystemShortcutFile(slot); });
    shortcuts_->SetCloseCheck([this](const shell::SystemShortcutsRecord& record) { return shortcutNamesFit(record); });
    manufacturer_->SetCloseAction([this] { CloseManufacturerSettings(); });
    user_->SetRunDefaults();
    user_->SetCloseAction([this] { CloseUserSettings(); });
    parts_.host.SetMaxRetries(user_->MaxRetries());
}

SettingsDialogs::~SettingsDialogs() = default;

void SettingsDialogs::UserSettingsCB()
{
    user_->SetRecord(shell::ReadUserSettings(parts_.settings));
    user_->exec();
    // The result of exec() is not looked at, so the record is applied however the dialog was
    // closed.
    shell::ApplyUserSettings(user_->Record(), parts_.settings);
    parts_.host.SetMaxRetries(user_->MaxRetries());
    if (parts_.hooks.settingsApplied)
        parts_.hooks.settingsApplied();
    applyScreenScale();
}

void SettingsDialogs::CloseUserSettings() { user_->accept(); }

void SettingsDialogs::applyScreenScale()
{
    // The choice is read before the scale is hidden. The font and the style are set on each close,
    // the page zoom just when a factor comes back.
    const auto choice = user_->ScreenScaleChoice();
    user_->HideScreenScale();
    const std::optional<double> zoom = scale_.Close(choice);
    if (parts_.hooks.setStandardFont)
        parts_.hooks.setStandardFont(scale_.FontHeight());
    // The pages are scaled when the factor changes, never a second time for one choice.
    if (zoom && parts_.hooks.zoomPages)
        parts_.hooks.zoomPages(*zoom);
    if (parts_.hooks.loadStyle)
        parts_.hooks.loadStyle();
}

void SettingsDialogs::ManufacturerSettingsCB()
{
    manufacturer_->SetRecord(shell::ReadManufacturerSettings(parts_.settings), clearFirmware_);
    manufacturer_->ResetPassword(parts_.hooks.mayChangePassword && parts_.hooks.mayChangePassword());
    manufacturer_->exec();
    // An empty field leaves the password as it is; a new one is kept as a salted hash.
    const std::string password = manufacturer_->NewPassword();
    manufacturer_->ResetPassword(false);
    if (!password.empty() && parts_.login.SetSuperUserPassword(password))
        SV_LOG(base::LogNote, "Sonvard3::ManufacturerSettingsCB: the super-user password was changed");
    shell::ApplyManufacturerSettings(manufacturer_->Record(), parts_.settings);
    // Kept in this object and given back to the dialog the next time it opens, beside the record.
    clearFirmware_ = manufacturer_->ClearFirmware();
    // Follows the apply, so that a level changed by it holds at once.
    base::SetLogLevel(parts_.settings.DebugLevel);
    if (parts_.hooks.settingsApplied)
        parts_.hooks.settingsApplied();
}

void SettingsDialogs::CloseManufacturerSettings()
{
    manufacturer_->accept();
    // isVisible() is also false while the window itself is hidden, whereas isHidden() tells
    // whether the toolbar itself is; so a toolbar that waits for its window is not shown again.
    const bool hide = manufacturer_->IsHideToolbarChecked();
    if (hide && parts_.toolbar.isVisible())
        parts_.toolbar.hide();
    else if (!hide && parts_.toolbar.isHidden())
        parts_.toolbar.show();
}

void SettingsDialogs::SystemShortcutsDlg()
{
    shortcuts_->SetRecord(shell::ReadSystemShortcuts(parts_.settings));
    const int result = shortcuts_->exec();
    const shell::SystemShortcutsRecord record = shortcuts_->Record();
    // 1 is QDialog::Accepted: names are stored on acceptance alone, while the auto-update choice
    // below is stored in either case.
    if (result == 1)
        shell::ApplySystemShortcutNames(record, parts_.settings);
    shell::ApplyAutoUpdate(record, parts_.settings);
}

bool SettingsDialogs::shortcutNamesFit(const shell::SystemShortcutsRecord& record) const
{
    const std::uint64_t bytes = shell::ConfigBytesWithNames(record, parts_.settings);
    // A size exactly at the limit still fits.
    if (bytes <= shell::kMaxConfigFileBytes)
        return true;
    parts_.prompter.Exclamation(shortcuts_.get(),
                                T(base::UserText("The shortcut names are too long: with them the settings may take %1 bytes, "
                                                 "and at most %2 bytes are stored. Shorten them to keep them.",
                                                 {std::to_string(bytes), std::to_string(shell::kMaxConfigFileBytes)})));
    return false;
}

void SettingsDialogs::SelectSystemShortcutFile(int slot)
{
    if (!parts_.hooks.chooseSystemFile)
        return;
    // Without a chosen path the slot keeps its file.
    if (const auto path = parts_.hooks.chooseSystemFile())
        shortcuts_->SetSlotFile(slot, *path);
}

} // namespace app
