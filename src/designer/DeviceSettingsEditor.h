#pragma once

// The "Device Settings" editor: the designer data of one product (tile size in metres, tile kind,
// picture, speaker type, category, series, manufacturer) in a grid of rows, written back into the
// product's record only when the user confirms with "OK". GUI thread only.

#include "rack/DeviceSettingsRows.h"

#include <QDialog>

#include <functional>

class QTableWidget;

namespace designer {

class DeviceSettingsEditor : public QDialog {
public:
    explicit DeviceSettingsEditor(QWidget* parent = nullptr, std::function<QString(std::string_view)> translate = {});

    // Shows data in the rows, runs the dialog and writes the rows back on "OK". Null shows nothing.
    void Edit(shell::CustomDeviceData* data);
    // Runs the dialog and answers 1 for OK, 2 for CANCEL; tests replace it.
    std::function<int(DeviceSettingsEditor&)> Run;

    QTableWidget& Grid() { return *grid_; }
    // The rows as the editors hold them now.
    rack::DeviceSettingsRows Rows() const;

private:
    void fillRows(const rack::DeviceSettingsRows& rows);
    void fitGrid();
    QString tr(std::string_view key) const;

    std::function<QString(std::string_view)> translate_;
    QTableWidget* grid_ = nullptr;
};

} // namespace designer
