#pragma once

// The login object of the program: the user-mode dialog and its password prompts around the
// mode rules of shell::LoginState, and "login.bin" in the user's folder (readable by its owner
// only). GUI thread only; the mode queries read the state from any thread.

#include "model/BoundedFile.h"
#include "shell/LoginState.h"

#include <QString>

#include <string>

namespace app {

class Prompter;

class PasswordDlg2C : public shell::ModeDialogUi {
public:
    PasswordDlg2C(shell::LoginAccessCodes codes, std::string loginFile, const Prompter& prompter);

    shell::LoginState& State() { return state_; }
    const shell::LoginState& State() const { return state_; }

    // Loads "login.bin", polls the Ctrl key ten times 100 ms apart (or takes the switch) and
    // runs the mode rules: true to open the main window.
    bool Start(bool modeDialogSwitch, shell::ManufacturerIdentity& identity);
    // The Settings menu's "User Mode".
    void ChangeUserMode(shell::ManufacturerIdentity& identity);
    // Writes "login.bin"; false when it could not be written, which the user is told.
    bool Save();
    // Writes "login.bin" (nothing to write without a file name); false with the file and why.
    bool Write(model::NotWritten& failure);

    std::optional<shell::ModeDialogAnswer> RunModeDialog(const shell::ModeDialogSetup& setup) override;
    std::optional<std::string> AskPassword(const std::string& title) override;
    void ShowMessage(const std::string& text) override;

private:
    shell::LoginState state_;
    std::string loginFile_;
    const Prompter& prompter_;
};

} // namespace app
