#pragma once

// The "Auto Renamer" dialog: the renaming run's settings ("advanced mode" enables the device
// kinds to rename, "keep filename" and "ignore physical names for virtual devices"; their
// values persist between openings and count also while disabled) and "Rename", which renames
// every device that shares its name with an earlier one. Devices for which no free name was
// found are named in a message.
// Threading: GUI thread.

#include <QDialog>

class QButtonGroup;
class QCheckBox;

namespace shell {
class AutoRenamer;
struct RenameOptions;
} // namespace shell

namespace app {

class TitledPrompts;

class AutoRenameC : public QDialog {
    Q_OBJECT
public:
    AutoRenameC(QWidget* parent, shell::AutoRenamer& renamer, TitledPrompts& prompts);

    // Runs the dialog until it is closed; after "Rename" the renaming run. True when it ran.
    bool Execute();
    // The run with the dialog's settings (what "Rename" starts); true.
    bool AreDeviceNamesOk();
    shell::RenameOptions Options() const;

private:
    void build();
    void enableAdvanced(bool on);

    shell::AutoRenamer& renamer_;
    TitledPrompts& prompts_;
    QCheckBox* advance_ = nullptr;
    QButtonGroup* mode_ = nullptr;
    QCheckBox* keep_ = nullptr;
    QCheckBox* ignore_ = nullptr;
};

} // namespace app
