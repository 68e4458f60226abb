#pragma once

// The "Select DeviceTypeName" dialog: the product types a device may be treated as, with the
// device's present type name, type id and firmware name. OK ends it with 1, Cancel with 2.
// GUI thread only.

#include "shell/DeviceTypeChoice.h"

#include <QDialog>

class QTableWidget;

namespace app {

class ChangeDevTypeDlg : public QDialog {
public:
    explicit ChangeDevTypeDlg(QWidget* parent = nullptr);

    // The device's fields and the rows to choose from.
    void Fill(const shell::DeviceTypeChoice& choice, const QString& typeName, int typeId, const QString& firmwareName);
    // The table index of the selected row, or -1 when none is selected.
    int SelectedIndex() const;

private:
    QTableWidget* list_ = nullptr;
};

// Builds the dialog's controls, in layout order, into dialog.
void LayoutChangeDevTypeDlg(QDialog& dialog);

} // namespace app
