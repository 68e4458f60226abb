#pragma once

// The user mode of a run: which levels (Manufacturer, SuperUser, Debug) are on, which are
// pending confirmation at the next start, and the super-user password as a salted hash (or in
// the scrambled form of older files); "login.bin" keeps them between runs. The start-up decision and the mode dialog's rules live here; the
// dialog itself is behind ModeDialogUi.
// Threading: changed on the GUI thread only; the flag queries may be asked from any thread.

#include "shell/ManufacturerIdentity.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {
class IniSettings;
}

namespace shell {

inline constexpr std::string_view kLoginFile = "login.bin";
// Flags, a manufacturer and a password hash.
inline constexpr std::uint64_t kMaxLoginFileBytes = std::uint64_t(64) << 10;

enum LoginFlag : int {
    ManufacturerPending = 0x01,
    DebugRemembered = 0x02,
    SuperUserPending = 0x04,
    ManufacturerOn = 0x10,
    DebugOn = 0x20,
    SuperUserOn = 0x80,
};

enum UserLevel : int { LevelUser = 0, LevelManufacturer = 1, LevelSuperUser = 2 };

// The access codes of the levels; settings with the built-in values as defaults. Never logged.
struct LoginAccessCodes {
    std::string manufacturerFallback = "nvagate580";
    std::string debug = "nvatest47";

    static LoginAccessCodes FromSettings(const base::IniSettings& settings);
};

struct ModeDialogSetup {
    bool offerSuperUser = false;
    int preselectedLevel = LevelUser;
    bool debugChecked = false;
    bool manufacturerListEnabled = false;
    std::vector<std::pair<int, std::string>> manufacturers; // id, name
    int selectedManufacturer = 0;
};

struct ModeDialogAnswer {
    int level = LevelUser;
    bool debug = false;
    std::optional<int> manufacturerId; // the entry selected in the manufacturer list
};

// The dialogs the mode rules need. GUI thread.
class ModeDialogUi {
public:
    virtual ~ModeDialogUi() = default;
    // None when the dialog was not ended with OK.
    virtual std::optional<ModeDialogAnswer> RunModeDialog(const ModeDialogSetup& setup) = 0;
    // The typed password; none for Cancel.
    virtual std::optional<std::string> AskPassword(const std::string& title) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
};

class LoginState {
public:
    explicit LoginState(LoginAccessCodes codes = {});

    int Flags() const { return flags_.load(); }
    bool IsDebug() const { return (Flags() & DebugOn) != 0; }
    bool IsManufacturer() const { return (Flags() & ManufacturerOn) != 0; }
    bool IsSuperUser() const { return (Flags() & SuperUserOn) != 0; }
    bool IsAccepted() const { return accepted_; }
    bool HasSuperUserPassword() const;
    // Keeps a new password as a salted hash; false, with nothing changed, for an empty one. Takes
    // effect at the next start: the check uses the password loaded at this start.
    bool SetSuperUserPassword(std::string_view clearText);
    // The password record "login.bin" gets (a hash, never the password).
    const std::string& SuperUserPasswordRecord() const { return storedPassword_; }

    // "login.bin": the levels on now become pending ones in the file.
    std::string Encode();
    // False, with nothing changed, for a malformed file.
    bool Decode(std::string_view bytes);

    // The start-up login: true to open the main window. modeDialogAsked: the user asked for the
    // dialog (Ctrl held, or the command-line switch).
    bool Start(bool modeDialogAsked, ModeDialogUi& ui, ManufacturerIdentity& identity);
    // The mode dialog with its password prompts.
    void ModeDialog(ModeDialogUi& ui, ManufacturerIdentity& identity);
    // The Settings menu's "User Mode": true when the user should restart.
    bool ChangeUserMode(ModeDialogUi& ui, ManufacturerIdentity& identity);

private:
    void setFlags(int set, int clear = 0);
    void chooseManufacturer(ModeDialogUi& ui, const ManufacturerIdentity& identity, int oldFlags);
    void chooseSuperUser(ModeDialogUi& ui, int oldFlags);
    void chooseDebug(ModeDialogUi& ui, ManufacturerIdentity& identity, const ModeDialogSetup& setup);

    LoginAccessCodes codes_;
    std::atomic<int> flags_{0};
    bool accepted_ = false;
    std::string loadedPassword_;
    std::string storedPassword_;
};

} // namespace shell
