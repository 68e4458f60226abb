#pragma once

// The user settings: screen scale, default device name, connection retries, the lite version
// and the reconnect option. A member of the main window that keeps what was typed between
// openings; it ends with "close" or the window's close box, both alike. GUI thread only.

#include "shell/ScreenScale.h"
#include "shell/SettingsRecords.h"

#include <QDialog>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace app {

class UserSettingsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 456;
    static constexpr int kHeight = 260;

    explicit UserSettingsDialog(QWidget* parent);

    // "close" runs this (it closes the dialog).
    void SetCloseAction(std::function<void()> close);
    // The values every run starts with: 3 retries, reconnect on.
    void SetRunDefaults();
    void SetRecord(const shell::UserSettingsRecord& record);
    shell::UserSettingsRecord Record() const;
    int MaxRetries() const;
    std::optional<shell::ScreenScaleChoice> ScreenScaleChoice() const;
    // The scale can be chosen only until the dialog closes for the first time.
    void HideScreenScale();

private:
    QWidget* scaleSwitch_;
    QLabel* scaleLabel_;
    QButtonGroup* scaleChoices_;
    QLineEdit* defaultName_;
    QSpinBox* maxRetries_;
    QCheckBox* lite_;
    QCheckBox* reconnect_;
};

} // namespace app
