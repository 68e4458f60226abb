#pragma once

// The manufacturer settings: log level, what a normal user may edit, merging, firmware and
// notice options, and a new super-user password. The password field is masked and starts
// empty each time: empty means "unchanged", so the stored password is never shown. A member of
// the main window; it ends with "close" or the window's close box. GUI thread only.

#include "shell/SettingsRecords.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace app {

class ManufacturerSettingsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 456;
    static constexpr int kHeight = 360;

    explicit ManufacturerSettingsDialog(QWidget* parent);

    // "close" runs this (it closes the dialog).
    void SetCloseAction(std::function<void()> close);
    void SetRecord(const shell::ManufacturerSettingsRecord& record, bool clearFirmware);
    shell::ManufacturerSettingsRecord Record() const;
    bool ClearFirmware() const;
    bool IsHideToolbarChecked() const;
    // The password field starts empty; it is offered only when allowed (manufacturer mode).
    void ResetPassword(bool offered);
    // The typed new password; empty: unchanged.
    std::string NewPassword() const;

private:
    QCheckBox* box(const char* name) const;

    QComboBox* debugLevel_;
    QLineEdit* password_;
};

} // namespace app
