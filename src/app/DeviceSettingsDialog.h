#pragma once

// The device settings dialog: the name of a device and, for a planned device that is not
// connected, its serial number and connection (COM port or Ethernet address). Built afresh for
// each showing; "OK" accepts with result 1, "CANCEL" rejects. GUI thread only.

#include "shell/DeviceSettingsForm.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QSpinBox;

namespace app {

class DeviceSettingsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 364;
    static constexpr int kHeight = 320;

    explicit DeviceSettingsDialog(QWidget* parent);

    void SetForm(const shell::DeviceSettingsForm& form, const std::string& typeName);
    void SetAccess(const shell::DeviceSettingsAccess& access);
    shell::DeviceSettingsForm Form() const;
    // The connection type changed: its port choice shown or hidden, its address preset.
    void ConnectionTypeChosen();
    QComboBox& ConnectionType() { return *conType_; }

private:
    QLineEdit* name_;
    QSpinBox* serial_;
    QLineEdit* typeName_;
    QLineEdit* address_;
    QComboBox* port_;
    QComboBox* conType_;
    shell::DeviceSettingsForm shown_;
};

} // namespace app
