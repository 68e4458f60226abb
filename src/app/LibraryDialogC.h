#pragma once

// "Edit Library": the preset and speaker library editor of one device type each, on two tabs.
// Each page lists the device types the user may edit, the slots with name, path and comment and
// their buttons, and the library's title, version and comment; files are chosen with one file
// selector that remembers its folder, and dropped between the slot rows. The logic is
// libraries::LibraryDialogModel. GUI thread only.

#include "libraries/LibraryDialogModel.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace app {

class LibraryPrompts;
class Prompter;

class LibraryDialogC : public QDialog {
public:
    struct Hooks {
        // The file key and the user mode of the moment.
        std::function<libraries::FileForm()> form;
        std::function<bool()> isManufacturerMode;
        // The main window's status text: text, duration in ms, colour (red in the low byte).
        std::function<void(const QString&, int, int)> setStatusText;
    };

    LibraryDialogC(QWidget* parent, const Prompter& prompter, std::string programFolder, Hooks hooks);
    ~LibraryDialogC() override;

    // The device lists of start-up; selects their first rows.
    void InitLibrary(std::unique_ptr<libraries::LibraryCatalog> catalog, const libraries::LibraryDeviceTypes& types);
    libraries::LibraryDialogModel& Model() { return *model_; }

    // The controls' actions (kind 0 preset, 1 speaker).
    void LoadLib(int kind);
    void ExportLib(int kind, bool withDialog);
    void RebuildPresets();
    void LoadDefault(int kind);
    void OpenSlot(int kind, int row);
    void ClearSlot(int kind, int row);
    void ExportSpeakerCB(int row);
    void NewLib(int kind);
    void DropFiles(int kind, int row, const std::vector<std::string>& paths);

    QTabWidget* Tabs() const { return tabs_; }
    QTableWidget* SlotList(int kind) const;
    QTableWidget* DeviceList(int kind) const;

protected:
    // A library name the user left as offered follows a language chosen meanwhile.
    void changeEvent(QEvent* event) override;

private:
    struct Page;

    void buildPage(int kind);
    void fillDeviceList(int kind);
    void refreshPage(int kind);
    void refreshHead(int kind);
    void takeHead(int kind);
    void addSlotRow(int kind, int row);
    libraries::LibraryPage& page(int kind) { return kind == 0 ? model_->Presets() : model_->Speakers(); }
    // The chosen file with its path; empty when cancelled.
    std::string chooseFile(const QString& title, const QString& typeName, const std::string& patterns, bool save,
                           const QString& folder = {}, const QString& fileName = {});
    std::string openPatterns(libraries::LibraryFileKind kind) const;

    Hooks hooks_;
    std::string programFolder_;
    QString lastFolder_;
    std::unique_ptr<LibraryPrompts> prompts_;
    std::unique_ptr<libraries::LibraryDialogModel> model_;
    QTabWidget* tabs_ = nullptr;
    std::array<std::unique_ptr<Page>, 2> pages_;
    bool filling_ = false;
    // The name a new library is offered, in the language it was offered in.
    QString offeredTitle_;
};

} // namespace app
