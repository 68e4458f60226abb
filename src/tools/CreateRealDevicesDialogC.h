#pragma once

// The progress window of device creation ("Scan Network", 328 x 280): how many addresses were
// probed and devices found, and how far the adding got. GUI thread only.

#include "netscan/DeviceCreation.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;

namespace tools {

class CreateRealDevicesDialogC : public QDialog, public netscan::CreationProgress {
    Q_OBJECT

public:
    // blockMainInput makes the main window ignore mouse input, or accept it again.
    explicit CreateRealDevicesDialogC(std::function<void(bool)> blockMainInput, QWidget* parent = nullptr);

    void Open(int scanned, int found) override;
    void SetTotal(int total) override;
    void Step(const std::string& text) override;
    void Done(bool close) override;
    void SetMainInputBlocked(bool blocked) override;
    // A message box (not modal) naming the devices.
    void ReportNotAdded(const std::vector<std::string>& devices) override;

    QString InfoText() const;
    int ProgressValue() const;
    int ProgressMaximum() const;

private:
    std::function<void(bool)> blockMainInput_;
    QLabel* scanned_ = nullptr;
    QLabel* found_ = nullptr;
    QLabel* invalid_ = nullptr;
    QLabel* unreachable_ = nullptr;
    QLabel* info_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

} // namespace tools
