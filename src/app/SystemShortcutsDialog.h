#pragma once

// The system shortcuts: the eight system files that "Load System 1" to "Load System 8" load,
// each chosen with its "Open" button, and the automatic merge after loading one. The names are
// taken over only when the dialog ends with "Close" (result 1). A member of the main window.
// GUI thread only.

#include "shell/SettingsRecords.h"

#include <QDialog>

#include <array>
#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;

namespace app {

class SystemShortcutsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 508;
    static constexpr int kHeight = 432;

    explicit SystemShortcutsDialog(QWidget* parent);

    // "Open" of slot n (1 to 8) runs this.
    void SetOpenAction(std::function<void(int slot)> open);
    // Asked when "Close" is pressed: false keeps the dialog open (the check has told the user why
    // the names cannot be kept).
    void SetCloseCheck(std::function<bool(const shell::SystemShortcutsRecord&)> check);
    void SetRecord(const shell::SystemShortcutsRecord& record);
    shell::SystemShortcutsRecord Record() const;
    // The file of slot 1 to 8; another slot changes nothing.
    void SetSlotFile(int slot, const std::string& path);

private:
    std::array<QLineEdit*, shell::kSystemSlots> names_{};
    QCheckBox* autoUpdate_;
    std::function<void(int)> open_;
    std::function<bool(const shell::SystemShortcutsRecord&)> closeCheck_;
};

} // namespace app
