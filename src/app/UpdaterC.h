#pragma once

// "Updater": one row per real device with its libraries and firmware against what the program
// ships (green: current, red: needs an update), a mark per row, a progress bar per row, and the
// buttons that mark rows and start the runs. The runs themselves belong to the owner (the
// actions); the window only shows and reports. GUI thread only.

#include "libraries/UpdaterRows.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CProgressCtrl;
class QTableWidget;

namespace widgets {
class UserColumnWidths;
}

namespace app {

class UpdaterC : public QDialog {
public:
    struct Actions {
        std::function<void(int kind)> updateLibrary; // 0 presets ("Library"), 1 speakers ("Speaker")
        std::function<void()> updateFirmware;
        // Renames the device; false when the name is taken (the window then says so).
        std::function<bool(int devid, const std::string& name)> rename;
        std::function<void(const QString& text)> message;
    };

    // The grid's columns.
    enum Column : int {
        ColIndex, ColType, ColIp, ColTypeId, ColName, ColPresetLib, ColPresetVer, ColSpeakerLib, ColSpeakerVer,
        ColFirmware, ColMark, ColDevId, ColProgress, ColPresetState, ColSpeakerState, ColFirmwareState, ColCount
    };

    explicit UpdaterC(QWidget* parent);

    void SetActions(Actions actions) { actions_ = std::move(actions); }
    void Fill(const std::vector<libraries::UpdaterRow>& rows);
    // The libraries and firmware of the device's row as the record now holds them, with their
    // states; its name, mark and progress stay as they are.
    void ShowRecord(const libraries::UpdaterRow& row);

    // Marking.
    void MarkAllCB(bool mark);
    void MarkSelectedCB(bool mark);
    void MarkOldCB(int kind);
    // The marked rows: device id and type name, in grid order.
    std::vector<std::pair<int, std::string>> MarkedRows() const;

    // A row's progress: code 0 full, 1 one step, 2 or more a new total, negative nothing; a total
    // of 0 keeps the bar's.
    void SetProgress(int devid, int code, int total);
    // The bar's text in a colour (invalid: the bar's own) and one step on.
    void SetProgressText(int devid, const QString& text, const QColor& colour);
    CProgressCtrl* ProgressOf(int devid) const;
    // The row of the device as the grid shows it (its name as edited there); null when none.
    const libraries::UpdaterRow* RowOf(int devid) const;

    QTableWidget* Grid() const { return grid_; }

private:
    QWidget* buildButtons();
    int ipWidth() const;
    void fitGrid();
    int rowOf(int devid) const;
    void setCell(int row, int column, const QString& text, int state = 0);
    void setRecordCells(int r, const libraries::UpdaterRow& row);
    void nameEdited(int row);

    QTableWidget* grid_;
    widgets::UserColumnWidths* userWidths_; // a child of the grid
    Actions actions_;
    std::vector<libraries::UpdaterRow> rows_;
    bool filling_ = false;
};

} // namespace app
