#pragma once

// The program's file chooser: Qt's own dialog, the same on every desktop, that opens at its
// layout size at the screen scale (as far as the screen holds it) and shows its folder's column
// titles and the places beside it whole. GUI thread only.

#include <QFileDialog>

namespace widgets {

class ScaledFileDialog : public QFileDialog {
public:
    ScaledFileDialog(QWidget* parent, const QString& caption, const QString& folder, const QString& filter = {});

    // Runs at the scale's size, taken once the caller has set the dialog's filters and modes.
    int exec() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The column titles and the places whole at the dialog's font: the dialog takes their widths
    // from its last use, which may have been at another screen scale.
    void ShowListsWhole();
};

} // namespace widgets
