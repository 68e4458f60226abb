#pragma once

// The screen scale as a user chooses it, once per run: in the user settings, which the main
// window scales its font and pages by when the dialog closes.

#include "DialogScript.h"
#include "app/Sonvard3.h"
#include "app/UserSettingsDialog.h"

#include <QPushButton>
#include <QRadioButton>

// choice: "normal", "mid" or "high".
inline void ChooseScreenScale(app::Sonvard3& window, const char* choice)
{
    WhileModal<app::UserSettingsDialog>(
        [choice](app::UserSettingsDialog& dialog) {
            auto* option = dialog.findChild<QRadioButton*>(choice);
            auto* close = dialog.findChild<QPushButton*>("close");
            ASSERT_TRUE(option && close) << choice;
            option->setChecked(true);
            close->click();
        },
        [&window] { window.UserSettingsCB(); });
}
