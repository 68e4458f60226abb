#pragma once

// "Library Mixer": for presets and for speakers the main library being built (left) and an
// auxiliary library read from a file or a device (right), with their lists, information fields
// and selectors. Rows are dragged between the lists as list names and row indices; files are
// dropped on them; a device's library is read on the device's own job queue with its progress
// and cancel. The logic is libraries::LibraryMixer. GUI thread only.

#include "libraries/LibraryMixer.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QTabWidget;
class QTableWidget;

namespace device {
class CDeviceHandler;
}

namespace app {

class Prompter;

class LibraryMixerC : public QDialog {
public:
    struct Hooks {
        // The main window's device handlers in their order.
        std::function<std::vector<device::CDeviceHandler*>()> handlers;
        std::function<libraries::LibraryRights()> rights;
        std::function<bool()> isManufacturerMode;
        // The description lists and products, once the start-up loading has read them.
        std::function<std::unique_ptr<libraries::LibraryCatalog>()> catalog;
        std::function<libraries::FileForm()> form;
    };

    static constexpr int kWidth = 748;
    static constexpr int kHeight = 572;

    LibraryMixerC(QWidget* parent, const Prompter& prompter, std::string programFolder, Hooks hooks);
    ~LibraryMixerC() override;

    // Tools > "Library Mixer": fills the selectors, makes the libraries of the first types and
    // runs the window modally.
    void OpenLibraryMixer();
    // The same without running the window (tests).
    void PrepareLibraryMixer();
    // "close": resets the mixer and closes.
    void CloseLibraryMixer();

    libraries::LibraryMixer& Mixer() { return *mixer_; }
    QTabWidget* Tabs() const { return tabs_; }
    QTableWidget* List(libraries::MixerKind kind, bool main) const;
    QComboBox* TypeSelector(libraries::MixerKind kind) const;
    QComboBox* DeviceSelector(libraries::MixerKind kind) const;

    // The buttons' actions.
    void ImportFile(libraries::MixerKind kind, bool main);
    void Export(libraries::MixerKind kind);
    void FillDefault(libraries::MixerKind kind);
    void DeleteSelected(libraries::MixerKind kind);
    void Rename(libraries::MixerKind kind, int row);
    void ShowHelp();
    // The selectors' events.
    void TypeChosen(libraries::MixerKind kind, int index);
    void DeviceChosen(libraries::MixerKind kind, int index);
    // Drops on a list: rows of a list (by its name) or files.
    void DropRows(libraries::MixerKind kind, const QString& source, const std::vector<int>& rows, int before);
    void DropFiles(libraries::MixerKind kind, bool main, const std::vector<std::string>& paths, int before);
    // Whether a device's library is being read.
    bool IsReading() const { return reading_; }

    // Stands in for the file selectors and the rename dialog in tests.
    std::function<std::string(const QString& title, const QString& filter, const QString& folder, bool save)> chooseFile;
    std::function<bool(QString& name)> askName;

private:
    class Dialogs;
    struct Page;

    void buildPage(libraries::MixerKind kind);
    void refresh(libraries::MixerKind kind);
    void fillList(QTableWidget* list, const libraries::MixerLibrary& library);
    void fillSelectors(libraries::MixerKind kind);
    std::string choose(const QString& title, const QString& filter, const QString& folder, bool save);
    Page& page(libraries::MixerKind kind) { return *pages_[size_t(kind)]; }
    const Page& page(libraries::MixerKind kind) const { return *pages_[size_t(kind)]; }

    const Prompter& prompter_;
    std::string programFolder_;
    Hooks hooks_;
    std::unique_ptr<Dialogs> dialogs_;
    std::unique_ptr<libraries::LibraryMixer> mixer_;
    QTabWidget* tabs_ = nullptr;
    std::array<std::unique_ptr<Page>, 2> pages_;
    bool filling_ = false;
    bool reading_ = false;
};

} // namespace app
