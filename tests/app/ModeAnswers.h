#pragma once

// Answers the mode dialog once with one level (and Debug or not) and the access codes, as a user
// who knows them would.

#include "shell/LoginState.h"

#include <optional>
#include <string>

class ModeAnswers final : public shell::ModeDialogUi {
public:
    explicit ModeAnswers(int level, bool debug = false) : level_(level), debug_(debug) {}
    std::optional<shell::ModeDialogAnswer> RunModeDialog(const shell::ModeDialogSetup&) override
    {
        if (answered_)
            return std::nullopt; // the manufacturer list of Debug mode stays as it is
        answered_ = true;
        return shell::ModeDialogAnswer{level_, debug_, std::nullopt};
    }
    std::optional<std::string> AskPassword(const std::string& title) override
    {
        return title == "Password for Debug" ? shell::LoginAccessCodes{}.debug
                                             : shell::LoginAccessCodes{}.manufacturerFallback;
    }
    void ShowMessage(const std::string&) override {}

private:
    int level_;
    bool debug_;
    bool answered_ = false;
};
