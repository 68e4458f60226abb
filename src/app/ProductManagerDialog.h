#pragma once

// The Product Manager: one grid row per product of the working copy, with "Add", "Duplicate",
// "Save/Close" and "Exit". The logic (rows, records, saving) is shell::ProductManager, which the
// main window keeps so that unsaved edits survive closing the dialog.
// GUI thread only.

#include "shell/ProductManager.h"

#include <QDialog>

#include <functional>

class QTableWidget;

namespace guiobj {
class DeviceControlMap;
}

namespace app {

class Prompter;

// The pages of the GUI descriptions as the Product Manager's drop lists need them.
std::vector<shell::ProductGuiPage> ProductPageInfos(const guiobj::DeviceControlMap& pages);

class ProductManagerDialog : public QDialog {
public:
    // Columns of the grid.
    enum Column { Number, TypeIndex, Name, Module, UserGui, UserMonitor, ManGui, ManMonitor, DebGui, DebMon,
                  Enable, SuperUser, Settings, ColumnCount };

    ProductManagerDialog(QWidget* parent, shell::ProductManager& manager, std::vector<shell::ProductGuiPage> pages,
                         const Prompter& prompter);

    // Opens the dialog modally on the working copy (taken from loaded while it is empty).
    int OpenProductManager(const shell::PRODUCTNAMES& loaded);
    // The grid on the working copy, without opening the dialog.
    void Prepare(const shell::PRODUCTNAMES& loaded);

    // The button actions.
    void Add();
    void Duplicate();
    void Save();
    void Exit();
    void EditSettings(int row);
    // Escape and the window's close button ask as "Exit" does.
    void reject() override;

    // A question with "Yes"/"No" (or "Ok"/"Cancel"); true for "Yes"/"Ok". Tests replace it.
    std::function<bool(const QString& text, bool okCancel)> ask;
    // The rack designer's device settings editor; none: the settings button only prepares the
    // record.
    std::function<void(shell::CustomDeviceData&)> editDeviceSettings;

    QTableWidget* Grid() const { return grid_; }

private:
    void FillGrid();
    void AddRow(const shell::ProductRow& row);
    void CollectRows();

    shell::ProductManager& manager_;
    shell::ProductPageLists lists_;
    const Prompter& prompter_;
    QTableWidget* grid_;
    bool filling_ = false;
};

// The Admin menu's "Product Manager": builds the dialog and opens it on the main window's working
// copy.
int OpenProductManager(QWidget* parent, shell::ProductManager& manager, const guiobj::DeviceControlMap& pages,
                       const shell::PRODUCTNAMES& loaded, const Prompter& prompter,
                       std::function<void(shell::CustomDeviceData&)> editDeviceSettings = {});

} // namespace app
