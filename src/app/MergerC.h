#pragma once

// The "Merger Dialog": planned (virtual) devices on the left, real (physical) devices on the
// right; the user links each planned device to the real device that takes its place (by hand
// with "Add"/"Remove", or with "Auto =>"), edits serials, and merges. Only the serials travel:
// the main window's merge pairs the devices by serial and shows its run in the merge window.
// The dialog is not modal, so that the merge window stays usable; it keeps its type filter and
// options between openings and collects fresh lists at every opening. While it is open its lists
// follow the system: a merged planned device and its real device leave them, and devices that
// come or go are shown, the links and serials the user gave staying with their devices.
// Threading: GUI thread.

#include "app/ProportionalTable.h"
#include "device/DeviceInfo.h"
#include "shell/MergerLinks.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QPushButton;
class QTableWidget;

namespace shell {
class DeviceSystem;
}

namespace app {

class TitledPrompts;

class MergerC : public QDialog {
    Q_OBJECT
public:
    using MergeLists = std::function<void(std::vector<device::DeviceInfo> planned, std::vector<device::DeviceInfo> real)>;

    // The grids' columns.
    enum Column { Index, Type, Name, Serial, Address, Devid, InternalMode, AddRemoveButton };
    // The options, by the number ShowColumn takes.
    enum Option { ShowUsername, ShowTypename, ShowSerial, ShowAddress, HideMerged };

    MergerC(QWidget* parent, shell::DeviceSystem& devices, MergeLists merge, TitledPrompts& prompts);

    // Collects the lists, rebuilds the grids (the device devid preselected; -1 none) and shows
    // the dialog.
    void Open(int devid);
    // Rebuilds the grids from the lists (rebuild), or refreshes links, colours and filter.
    void Fill(bool rebuild);
    void AutoLink();
    // 0: "Merge selected devices"; 1: "Auto-Select + mege" (AutoLink first).
    void Merge(int mode);
    void AddRemove(int physicalRow);
    void SelectVirtual();
    void ShowColumn(int option);
    void Close();
    bool IsOpen() const { return open_; }
    // A device entered or left the system: while open, the lists are collected again once the
    // current event is done.
    void DevicesChanged();

    const shell::MergerLinks& Links() const { return links_; }
    QTableWidget* VirtualGrid() const { return virtualTab_; }
    QTableWidget* PhysicalGrid() const { return physicalTab_; }

protected:
    void reject() override;

private:
    void build();
    void collect(bool keepUserCells);
    void followSystem();
    void setUpGrid(ProportionalTable& grid, bool physical);
    void fillRow(QTableWidget& grid, int row, const shell::MergerRow& cells, bool editable);
    void addButton(int physicalRow);
    void refreshRow(QTableWidget& grid, int row, const shell::MergerRow& cells, bool shown);
    void cellEdited(int row, int column);
    bool option(Option which) const;

    shell::DeviceSystem& devices_;
    MergeLists merge_;
    TitledPrompts& prompts_;
    shell::MergerLinks links_;
    int preselect_ = -1;
    bool open_ = false;
    bool filling_ = false;
    bool followPending_ = false;
    ProportionalTable* virtualTab_ = nullptr;
    ProportionalTable* physicalTab_ = nullptr;
    QCheckBox* options_[5] = {};
};

} // namespace app
