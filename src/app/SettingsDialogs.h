#pragma once

// The main window's settings dialogs (user settings, manufacturer settings, system shortcuts)
// and what closing each one changes: the window's settings kept in "config.bin", the program's
// log level, the toolbar, the screen scale of pages and font, the connection retries, and a new
// super-user password for the login. The dialogs live as long as the window, so what was typed
// stays between openings. GUI thread only.

#include "shell/ScreenScale.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QToolBar;
class QWidget;

namespace shell {
class LoginState;
struct MainSettings;
struct SystemShortcutsRecord;
} // namespace shell

namespace app {

class AppHandlerHost;
class ManufacturerSettingsDialog;
class Prompter;
class SystemShortcutsDialog;
class UserSettingsDialog;

class SettingsDialogs {
public:
    // The window's parts that the settings change.
    struct Hooks {
        // The settings of a dialog were taken over (default name, lite flag, merge option).
        std::function<void()> settingsApplied;
        // The pages of the window scaled by zoom once; the standard font to height.
        std::function<void(double zoom)> zoomPages;
        std::function<void(int height)> setStandardFont;
        std::function<void()> loadStyle;
        // The system file chosen for a shortcut; none when cancelled.
        std::function<std::optional<std::string>()> chooseSystemFile;
        // Whether the user may set the super-user password (manufacturer mode).
        std::function<bool()> mayChangePassword;
    };
    struct Parts {
        QWidget& window;
        shell::MainSettings& settings;
        shell::LoginState& login;
        AppHandlerHost& host;
        QToolBar& toolbar;
        const Prompter& prompter;
        Hooks hooks;
    };

    explicit SettingsDialogs(Parts parts);
    ~SettingsDialogs();

    // Settings > "User Settings".
    void UserSettingsCB();
    // "close" of the user settings.
    void CloseUserSettings();
    // Admin > "Settings".
    void ManufacturerSettingsCB();
    // "close" of the manufacturer settings: the toolbar follows "Hide Toolbar".
    void CloseManufacturerSettings();
    // System > "Edit System Shortcuts".
    void SystemShortcutsDlg();
    // "Open" of a shortcut slot (1 to 8).
    void SelectSystemShortcutFile(int slot);

    // "Clear firmware on update" (not kept between runs).
    bool ClearFirmware() const { return clearFirmware_; }
    const shell::ScreenScale& Scale() const { return scale_; }
    UserSettingsDialog& UserSettings() { return *user_; }
    ManufacturerSettingsDialog& ManufacturerSettings() { return *manufacturer_; }
    SystemShortcutsDialog& SystemShortcuts() { return *shortcuts_; }

private:
    void applyScreenScale();
    // Whether "config.bin" can keep the names; tells the user when not.
    bool shortcutNamesFit(const shell::SystemShortcutsRecord& record) const;

    Parts parts_;
    shell::ScreenScale scale_;
    bool clearFirmware_ = false;
    // Windows of the window's own (it is their parent); they go before it.
    std::unique_ptr<UserSettingsDialog> user_;
    std::unique_ptr<ManufacturerSettingsDialog> manufacturer_;
    std::unique_ptr<SystemShortcutsDialog> shortcuts_;
};

} // namespace app
