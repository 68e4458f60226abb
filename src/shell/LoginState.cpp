/*
 * Keeps the user levels as bits of one atomic word and moves them between "on" and "pending".
 * Decode makes stored levels pending, Start has them confirmed through ModeDialog, and Encode
 * prepares them for the next run, so Decode has to come before Start. There are two password
 * records: prompts are checked against the loaded one, while a new password replaces only the
 * stored one.
 */
#include "shell/LoginState.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/IniSettings.h"
#include "shell/SuperUserPassword.h"

namespace shell {

namespace {

constexpr std::string_view kWrongPasswordMessage = "Wrong Password";

} // namespace

LoginAccessCodes LoginAccessCodes::FromSettings(const base::IniSettings& settings)
{
    LoginAccessCodes codes;
    codes.manufacturerFallback = settings.Value("ManufacturerAccessCode", codes.manufacturerFallback);
    codes.debug = settings.Value("DebugAccessCode", codes.debug);
    return codes;
}

LoginState::LoginState(LoginAccessCodes codes) : codes_(std::move(codes)) {}

void LoginState::setFlags(int set, int clear)
{
    // Clears first, so a bit named in both arguments ends up set. Load and store are separate
    // steps, which is enough only while a single thread changes the flags.
    flags_.store((flags_.load() & ~clear) | set);
}

bool LoginState::HasSuperUserPassword() const { return IsSuperUserPasswordSet(loadedPassword_); }

bool LoginState::SetSuperUserPassword(std::string_view clearText)
{
    std::string record = HashSuperUserPassword(clearText);
    if (record.empty())
        return false;
    storedPassword_ = std::move(record);
    return true;
}

std::string LoginState::Encode()
{
    // This changes the live flags, not a copy: IsManufacturer and IsDebug answer false afterwards.
    // SuperUserOn without Manufacturer is written as it stands and becomes pending in Decode.
    if (Flags() & ManufacturerOn)
        setFlags(ManufacturerPending, ManufacturerOn | SuperUserOn | SuperUserPending);
    if (Flags() & DebugOn)
        setFlags(DebugRemembered, DebugOn);
    base::BinaryWriter writer;
    writer.BeginEnvelope();
    writer.Int32(Flags());
    writer.String(storedPassword_);
    writer.EndEnvelope();
    return writer.Take();
}

bool LoginState::Decode(std::string_view bytes)
{
    base::BinaryReader reader(bytes);
    std::int32_t flags = 0;
    std::string password;
    // Everything is read into locals first, so a malformed file leaves the state untouched.
    if (!reader.BeginEnvelope() || !reader.Int32(flags) || !reader.String(password) || !reader.EndEnvelope())
        return false;
    if (flags & ManufacturerOn)
        flags = (flags & ~ManufacturerOn) | ManufacturerPending;
    // Manufacturer wins over SuperUser: a stored 0x90 ends as 0x01, while 0x80 alone ends as 0x04.
    // No level comes out of the file switched on.
    if (flags & ManufacturerPending)
        flags &= ~(SuperUserOn | SuperUserPending);
    else if (flags & SuperUserOn)
        flags = (flags & ~SuperUserOn) | SuperUserPending;
    if (flags & DebugOn)
        flags = (flags & ~DebugOn) | DebugRemembered;
    flags_.store(flags);
    loadedPassword_ = password;
    storedPassword_ = std::move(password);
    return true;
}

bool LoginState::Start(bool modeDialogAsked, ModeDialogUi& ui, ManufacturerIdentity& identity)
{
    const int pending = ManufacturerPending | SuperUserPending;
    if ((Flags() & pending) == 0 && !modeDialogAsked) {
        setFlags(0, pending);
        return true;
    }
    ModeDialog(ui, identity);
    bool result = true;
    // A pending bit left after the dialog names the wanted level, and the start succeeds only if
    // that level is also on. Cancelling with a level pending therefore gives false, while
    // cancelling a dialog that was merely asked for starts as plain user.
    if (Flags() & ManufacturerPending)
        result = IsManufacturer();
    else if (Flags() & SuperUserPending)
        result = IsSuperUser();
    else
        setFlags(0, SuperUserOn | ManufacturerOn | pending);
    setFlags(0, pending);
    return result;
}

void LoginState::ModeDialog(ModeDialogUi& ui, ManufacturerIdentity& identity)
{
    const int oldFlags = Flags();
    ModeDialogSetup setup;
    setup.offerSuperUser = HasSuperUserPassword();
    if (oldFlags & (ManufacturerOn | ManufacturerPending))
        setup.preselectedLevel = LevelManufacturer;
    else if ((oldFlags & (SuperUserOn | SuperUserPending)) && setup.offerSuperUser)
        setup.preselectedLevel = LevelSuperUser;
    setup.debugChecked = (oldFlags & (DebugOn | DebugRemembered)) != 0;
    const auto answer = ui.RunModeDialog(setup);
    if (!answer)
        return;
    // Set before the level is handled, because a wrong password there takes it back.
    accepted_ = true;
    if (answer->level == LevelManufacturer)
        chooseManufacturer(ui, identity, oldFlags);
    else if (answer->level == LevelSuperUser && setup.offerSuperUser)
        chooseSuperUser(ui, oldFlags);
    else
        setFlags(0, SuperUserOn | ManufacturerOn | SuperUserPending | ManufacturerPending);
    // Debug is independent of the level; when it is already on, no password is asked again.
    if (!answer->debug)
        setFlags(0, DebugOn | DebugRemembered);
    else if ((oldFlags & DebugOn) == 0)
        chooseDebug(ui, identity, setup);
}

void LoginState::chooseManufacturer(ModeDialogUi& ui, const ManufacturerIdentity& identity, int oldFlags)
{
    if ((oldFlags & ManufacturerOn) == 0) {
        if (const auto typed = ui.AskPassword("Password for Manufacturer")) {
            if (*typed == identity.ManufacturerPassword || *typed == codes_.manufacturerFallback) {
                setFlags(ManufacturerOn);
            } else {
                ui.ShowMessage(std::string(kWrongPasswordMessage));
                accepted_ = false;
            }
        }
    }
    // Set even when the prompt was cancelled or the password was wrong: pending without on is how
    // Start sees that the level was not confirmed.
    setFlags(ManufacturerPending);
}

void LoginState::chooseSuperUser(ModeDialogUi& ui, int oldFlags)
{
    if ((oldFlags & SuperUserOn) == 0) {
        if (const auto typed = ui.AskPassword("Password for SuperUser")) {
            // Both sides of the second comparison are cut to this length, so later characters do
            // not count in it.
            const std::string_view counted = std::string_view(*typed).substr(0, kSuperUserPasswordLength);
            if (CheckSuperUserPassword(*typed, loadedPassword_)
                || counted == std::string_view(codes_.manufacturerFallback).substr(0, kSuperUserPasswordLength)) {
                setFlags(SuperUserOn);
            } else {
                ui.ShowMessage(std::string(kWrongPasswordMessage));
                accepted_ = false;
            }
        }
    }
    setFlags(SuperUserPending);
}

void LoginState::chooseDebug(ModeDialogUi& ui, ManufacturerIdentity& identity, const ModeDialogSetup& setup)
{
    const auto typed = ui.AskPassword("Password for Debug");
    // A cancelled or wrong entry ends here without a message and leaves accepted_ alone.
    if (!typed || *typed != codes_.debug)
        return;
    setFlags(DebugOn);
    // The same dialog again, so "Debug Mode" stays checked as the user left it.
    ModeDialogSetup again = setup;
    again.debugChecked = true;
    again.manufacturerListEnabled = true;
    for (const auto& entry : identity.table)
        again.manufacturers.emplace_back(entry.record.Id, entry.record.Name);
    again.selectedManufacturer = identity.ManufacturerId;
    // Only the manufacturer chosen in this second answer is used; its level and debug values are
    // dropped.
    const auto answer = ui.RunModeDialog(again);
    if (!answer || !answer->manufacturerId)
        return;
    if (const ManufacturerRecord* record = FindManufacturerById(identity.table, *answer->manufacturerId))
        identity.Select(*record);
}

bool LoginState::ChangeUserMode(ModeDialogUi& ui, ManufacturerIdentity& identity)
{
    // Reset first, since a cancelled dialog returns without touching it and an earlier acceptance
    // would still stand.
    accepted_ = false;
    ModeDialog(ui, identity);
    return accepted_;
}

} // namespace shell
