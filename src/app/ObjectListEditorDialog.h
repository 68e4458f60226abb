#pragma once

// The object-list editor's window: a device selector and the table of the chosen device's
// parameter objects, whose "Value" cells alone can be edited. Entering a value hands the row to
// the value action; filling the table never does. A member of the main window, closed by its
// frame. GUI thread only.

#include "shell/ObjectTable.h"

#include <QDialog>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class QComboBox;

namespace app {

class ProportionalTable;

class ObjectListEditorDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 1120;
    static constexpr int kHeight = 564;

    explicit ObjectListEditorDialog(QWidget* parent);

    // The user chose a device in the selector.
    void SetDeviceAction(std::function<void(int devid)> chosen) { deviceChosen_ = std::move(chosen); }
    // The user entered a value in the row's "Value" cell.
    void SetValueAction(std::function<void(int row)> entered) { valueEntered_ = std::move(entered); }
    // The selector's entries (device id, text); selected is chosen without running the action.
    void SetDevices(const std::vector<std::pair<int, std::string>>& devices, int selected);
    void SetRows(const std::vector<shell::ObjectTableRow>& rows);
    std::string CellText(int row, int column) const;
    // Puts back a cell text without running the value action.
    void SetValueText(int row, const std::string& text);
    int RowCount() const;
    ProportionalTable& Table() { return *table_; }

private:
    void setCell(int row, int column, const std::string& text);

    QComboBox* devices_;
    ProportionalTable* table_;
    bool filling_ = false;
    std::function<void(int)> deviceChosen_;
    std::function<void(int)> valueEntered_;
};

} // namespace app
