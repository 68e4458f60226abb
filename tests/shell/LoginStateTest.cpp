// The user-mode rules: what the start-up login and the mode dialog do with the remembered
// levels, the passwords and the access codes of the settings.

#include "base/BinaryWriter.h"
#include "base/IniSettings.h"
#include "shell/LoginState.h"
#include "shell/SuperUserPassword.h"
#include "shell/UserModes.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

using shell::LoginState;

// Answers the dialogs from a script and records what they were shown.
class ScriptedUi : public shell::ModeDialogUi {
public:
    // An entry without a value means the user cancelled that dialog; entries are used up from the
    // front.
    std::deque<std::optional<shell::ModeDialogAnswer>> answers;
    std::deque<std::optional<std::string>> passwords;
    std::vector<shell::ModeDialogSetup> shown;
    std::vector<std::string> prompts;
    std::vector<std::string> messages;

    std::optional<shell::ModeDialogAnswer> RunModeDialog(const shell::ModeDialogSetup& setup) override
    {
        shown.push_back(setup);
        // A script that has run out also answers with a cancel, so an unexpected extra dialog ends
        // instead of blocking the test.
        auto answer = answers.empty() ? std::nullopt : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
    std::optional<std::string> AskPassword(const std::string& title) override
    {
        prompts.push_back(title);
        auto typed = passwords.empty() ? std::nullopt : passwords.front();
        if (!passwords.empty())
            passwords.pop_front();
        return typed;
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
};

shell::ManufacturerIdentity Identity()
{
    shell::ManufacturerIdentity identity;
    // FileKey is built from this salt followed by the name of the selected manufacturer, which a
    // later test checks after switching to the second one.
    identity.keys.guiFilesSalt = "salt123";
    identity.table = {{"A", {2, "Nordvik", "fjord"}}, {"B", {5, "Brandt", "brandt"}}};
    identity.Select(identity.table[0].record);
    return identity;
}

// Level 0 is the plain user, 1 the manufacturer and 2 the super user; the manufacturer is an id
// from the identity table, not a position in it.
shell::ModeDialogAnswer Choose(int level, bool debug = false, std::optional<int> manufacturer = std::nullopt)
{
    return {level, debug, manufacturer};
}

// A "login.bin" holding the given flags (and a super-user password when given).
std::string FileWith(int flags, const std::string& superUserPassword = "")
{
    LoginState writer;
    // An empty password is refused by the setter, so the default argument gives a file without a
    // super-user password.
    writer.SetSuperUserPassword(superUserPassword);
    std::string bytes = writer.Encode();
    // The flags start at byte 4 of the file and only their lowest byte is replaced, so this helper
    // can express values up to 0xFF.
    bytes[4] = static_cast<char>(flags);
    return bytes;
}

TEST(LoginStateTest, StartUpFollowsTheRememberedLevels)
{
    // Debug remembered as 0x20 ends as the pending 0x02 and start-up goes on without a dialog,
    // even if an asked-for dialog is cancelled. A remembered manufacturer, stored as 0x10 or 0x01,
    // always brings up the dialog: the right password leaves 0x10, choosing the plain user leaves
    // 0, and a wrong password or a cancel makes Start return false with all flags dropped.
    const struct {
        const char* name;
        int fileFlags;
        bool dialogAsked;
        std::vector<std::optional<shell::ModeDialogAnswer>> answers;
        std::vector<std::optional<std::string>> passwords;
        bool opens;
        int flagsAfter;
        size_t dialogs;
    } rows[] = {
        {"first start", 0, false, {}, {}, true, 0, 0},
        {"debug remembered alone", 0x20, false, {}, {}, true, 0x02, 0},
        {"ctrl, cancelled", 0x20, true, {std::nullopt}, {}, true, 0x02, 1},
        {"manufacturer remembered, right password", 0x10, false, {Choose(1)}, {"fjord"}, true, 0x10, 1},
        {"manufacturer remembered, fallback code", 0x10, false, {Choose(1)}, {"nvagate580"}, true, 0x10, 1},
        {"manufacturer remembered, wrong password", 0x10, false, {Choose(1)}, {"nope"}, false, 0, 1},
        {"manufacturer remembered, cancelled", 0x01, false, {std::nullopt}, {}, false, 0, 1},
        {"manufacturer remembered, user chosen", 0x10, false, {Choose(0)}, {}, true, 0, 1},
        {"superuser remembered without password", 0x80, false, {Choose(0)}, {}, true, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LoginState login;
        ASSERT_TRUE(login.Decode(FileWith(row.fileFlags)));
        ScriptedUi ui;
        ui.answers.assign(row.answers.begin(), row.answers.end());
        ui.passwords.assign(row.passwords.begin(), row.passwords.end());
        auto identity = Identity();
        EXPECT_EQ(login.Start(row.dialogAsked, ui, identity), row.opens);
        EXPECT_EQ(login.Flags(), row.flagsAfter);
        // Also shows that a wrong password is not followed by another try: that row expects one
        // dialog.
        EXPECT_EQ(ui.shown.size(), row.dialogs);
    }
}

TEST(LoginStateTest, DialogPreselectsTheRememberedLevelAndAsksAgain)
{
    LoginState login;
    ASSERT_TRUE(login.Decode(FileWith(0x10 | 0x20)));
    ScriptedUi ui;
    ui.answers = {Choose(1, true)};
    // One dialog answer can need two passwords; they are asked for in this order, manufacturer
    // first and debug second.
    ui.passwords = {"fjord", "nvatest47"};
    ui.answers.push_back(std::nullopt); // the second run for the manufacturer list is cancelled
    auto identity = Identity();
    // Cancelling the second run does not undo the levels gained in the first, so Start still
    // succeeds.
    ASSERT_TRUE(login.Start(false, ui, identity));
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown[0].preselectedLevel, shell::LevelManufacturer);
    EXPECT_TRUE(ui.shown[0].debugChecked);
    // The file was made without a super-user password, so that level is not on offer.
    EXPECT_FALSE(ui.shown[0].offerSuperUser);
    EXPECT_EQ(ui.prompts, (std::vector<std::string>{"Password for Manufacturer", "Password for Debug"}));
    EXPECT_TRUE(login.IsManufacturer());
    EXPECT_TRUE(login.IsDebug());
    // What the file keeps: the levels as pending ones.
    LoginState next;
    ASSERT_TRUE(next.Decode(login.Encode()));
    EXPECT_EQ(next.Flags(), 0x01 | 0x02);
}

TEST(LoginStateTest, DebugModeMayChooseAnotherManufacturer)
{
    LoginState login;
    ScriptedUi ui;
    // A debug password that is accepted brings the dialog up again, now with the manufacturer list
    // enabled. Debug is still ticked in the second answer, but no second password is scripted
    // because none is asked for again.
    ui.answers = {Choose(0, true), Choose(0, true, 5)};
    ui.passwords = {"nvatest47"};
    auto identity = Identity();
    login.ModeDialog(ui, identity);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_TRUE(ui.shown[1].manufacturerListEnabled);
    EXPECT_TRUE(ui.shown[1].debugChecked);
    // This is the id of the record selected at the start, not its table index, which would be 0.
    EXPECT_EQ(ui.shown[1].selectedManufacturer, 2);
    EXPECT_EQ(ui.shown[1].manufacturers.size(), 2u);
    EXPECT_EQ(identity.ManufacturerId, 5);
    EXPECT_EQ(identity.ManufacturerPassword, "brandt");
    EXPECT_EQ(identity.FileKey, "salt123Brandt");

    LoginState wrong;
    ScriptedUi refused;
    refused.answers = {Choose(0, true)};
    refused.passwords = {"guess"};
    auto unchanged = Identity();
    wrong.ModeDialog(refused, unchanged);
    EXPECT_FALSE(wrong.IsDebug());
    // A wrong debug password is dropped without a message, whereas a wrong manufacturer password
    // shows one.
    EXPECT_TRUE(refused.messages.empty());
    EXPECT_EQ(unchanged.ManufacturerId, 2);
}

TEST(LoginStateTest, AccessCodesComeFromTheSettings)
{
    // Codes given in the settings take the place of the built-in ones instead of being added to
    // them.
    const auto codes = shell::LoginAccessCodes::FromSettings(
        base::IniSettings::FromText("ManufacturerAccessCode=site-code-1\nDebugAccessCode=dbg-22\n"));
    LoginState login(codes);
    ScriptedUi ui;
    // Both levels are requested at once to show that they are judged separately: the manufacturer
    // password fails, yet the debug password is still asked for and accepted.
    ui.answers = {Choose(1, true), std::nullopt};
    ui.passwords = {"nvagate580", "dbg-22"};
    auto identity = Identity();
    login.ModeDialog(ui, identity);
    EXPECT_FALSE(login.IsManufacturer()); // the built-in code no longer opens it
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Wrong Password"}));
    EXPECT_TRUE(login.IsDebug());

    LoginState second(codes);
    ScriptedUi ui2;
    ui2.answers = {Choose(1)};
    ui2.passwords = {"site-code-1"};
    second.ModeDialog(ui2, identity);
    EXPECT_TRUE(second.IsManufacturer());
}

// A "login.bin" of the older form, whose password field holds the scrambled password.
std::string OldFormFileWith(int flags, const std::string& superUserPassword)
{
    // Written field by field because SetSuperUserPassword produces only hash records. The order
    // inside the envelope is fixed: flags first, then the password field.
    base::BinaryWriter writer;
    writer.BeginEnvelope();
    writer.Int32(flags);
    writer.String(shell::ScramblePassword(superUserPassword));
    writer.EndEnvelope();
    return writer.Take();
}

TEST(LoginStateTest, SuperUserNeedsTheStoredPassword)
{
    // Only the first sixteen characters count. Typing exactly those is accepted, and so is typing
    // them with another ending, but a shorter start such as the first four is not. The
    // manufacturer access code opens this level too, and all of it must hold for both file forms.
    const std::string longPassword = "0123456789abcdef-ignored";
    for (const bool oldForm : {false, true}) {
        for (const auto& [typed, accepted] : std::vector<std::pair<std::string, bool>>{
                 {"0123456789abcdef", true}, {"0123456789abcdefXYZ", true}, {"0123", false}, {"", false},
                 {"nvagate580", true}}) {
            SCOPED_TRACE(std::string(oldForm ? "old form, " : "hash, ") + typed);
            LoginState login;
            ASSERT_TRUE(login.Decode(oldForm ? OldFormFileWith(0x80, longPassword) : FileWith(0x80, longPassword)));
            EXPECT_TRUE(login.HasSuperUserPassword());
            ScriptedUi ui;
            ui.answers = {Choose(2)};
            ui.passwords = {typed};
            auto identity = Identity();
            EXPECT_EQ(login.Start(false, ui, identity), accepted);
            EXPECT_EQ(ui.shown.at(0).preselectedLevel, shell::LevelSuperUser);
            EXPECT_TRUE(ui.shown.at(0).offerSuperUser);
            EXPECT_EQ(login.IsSuperUser(), accepted);
        }
    }
}

TEST(LoginStateTest, TheSuperUserPasswordIsKeptOnlyAsASaltedHash)
{
    LoginState login;
    EXPECT_FALSE(login.SetSuperUserPassword("")) << "there is no empty password";
    EXPECT_TRUE(login.SuperUserPasswordRecord().empty());
    ASSERT_TRUE(login.SetSuperUserPassword("stage-secret"));
    const std::string record = login.SuperUserPasswordRecord();
    EXPECT_EQ(record.find("stage-secret"), std::string::npos);
    // The record must not be the scrambled form either, which is what older files hold.
    EXPECT_NE(record, shell::ScramblePassword("stage-secret"));
    LoginState again;
    ASSERT_TRUE(again.SetSuperUserPassword("stage-secret"));
    EXPECT_NE(again.SuperUserPasswordRecord(), record) << "each record has a salt of its own";
    EXPECT_FALSE(login.SetSuperUserPassword(""));
    EXPECT_EQ(login.SuperUserPasswordRecord(), record) << "an empty password leaves the old one";
    EXPECT_TRUE(shell::CheckSuperUserPassword("stage-secret", record));
    EXPECT_FALSE(shell::CheckSuperUserPassword("stage-secreT", record));

    // An older file keeps its form until a new password is set.
    LoginState old;
    // Loading and saving alone must give back the same bytes; the old password field is not
    // converted on the way.
    const std::string oldFile = OldFormFileWith(0, "pw");
    ASSERT_TRUE(old.Decode(oldFile));
    EXPECT_EQ(old.Encode(), oldFile);
    // Damaged records hold no password: a hash of another length, an absurd work factor.
    std::string absurd = record;
    // Fills the four bytes of the work factor with ones. The record has to be rejected by looking
    // at that value, since hashing with such a factor would keep the check busy for a very long
    // time.
    absurd[4] = absurd[5] = absurd[6] = absurd[7] = static_cast<char>(0xFF);
    for (const std::string& damaged : {record.substr(0, record.size() - 1), absurd, std::string("short")}) {
        EXPECT_FALSE(shell::IsSuperUserPasswordSet(damaged));
        EXPECT_FALSE(shell::CheckSuperUserPassword("stage-secret", damaged));
    }
}

TEST(LoginStateTest, QueriesAnswerFalseWithoutALoginObject)
{
    // The mode queries read one login object shared by the process; with none set, each of the
    // three must answer false instead of following the pointer.
    shell::SetLoginObject(nullptr);
    EXPECT_FALSE(shell::IsDebugMode());
    EXPECT_FALSE(shell::IsManufacturerMode());
    EXPECT_FALSE(shell::IsManufacturerDebugMode());
    LoginState login;
    ScriptedUi ui;
    // Manufacturer and debug are both gained here, because the combined query is expected to be
    // true; the second run is cancelled.
    ui.answers = {Choose(1, true), std::nullopt};
    ui.passwords = {"fjord", "nvatest47"};
    auto identity = Identity();
    login.ModeDialog(ui, identity);
    shell::SetLoginObject(&login);
    EXPECT_TRUE(shell::IsManufacturerDebugMode());
    EXPECT_FALSE(shell::IsSuperUserType("NV-A404", {})); // no super-user types in this system
    // The login is a local of this test, so the shared pointer is cleared before it goes out of
    // scope and later queries cannot reach it.
    shell::SetLoginObject(nullptr);
}

} // namespace
