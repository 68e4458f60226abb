#pragma once

// The small window of a merge run: it shows which real device is being paired, the progress
// and at the end the result with every device that was not merged. The merge runs on the
// window's own worker thread (a device's merge waits for the device); the steps reach the
// window as posted calls. The main window ignores the mouse from the start of a run until Close.
// Threading: GUI thread, except the MergeProgress operations, which the worker calls.

#include "comm/JobQueue.h"
#include "device/DeviceInfo.h"
#include "sysfile/DeviceMerger.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;

namespace sysfile {
class SystemDevices;
}

namespace app {

class ReceiveConfigC : public QDialog, public sysfile::MergeProgress {
    Q_OBJECT
public:
    explicit ReceiveConfigC(QWidget* parent = nullptr);
    ~ReceiveConfigC() override;

    // Opens the window and merges copies of the planned records into the real ones.
    void MergeVirtualSystem(sysfile::SystemDevices& devices, std::vector<device::DeviceInfo> planned,
                            std::vector<device::DeviceInfo> real);
    // The same over the program's devices: planned ones in the rack, real ones not.
    void MergeVirtualSystemWithNetwork(sysfile::SystemDevices& devices);

    // The pauses before and after the pairing (500 ms; tests set 0).
    void SetPause(int ms) { pauseMs_ = ms; }
    bool IsRunning() const { return running_; }
    const sysfile::MergeResult& LastResult() const { return result_; }
    // Run by Close: the main window takes the mouse again (and closes the merger dialog).
    std::function<void()> WhenClose;

    // MergeProgress, on the worker.
    void StartMerge(int total) override;
    void ShowMergeStep(const std::string& text) override;

signals:
    void MergeFinished();

private:
    void Open();
    void Run(sysfile::SystemDevices& devices, std::vector<device::DeviceInfo> planned,
             std::vector<device::DeviceInfo> real, bool toFront);
    void Finish(const sysfile::MergeResult& result, bool toFront);
    void OnClose();

    QLabel* title_ = nullptr;
    QLabel* info_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* ok_ = nullptr;
    int totalSteps_ = 1;
    int stepCounter_ = 0;
    int pauseMs_ = 500;
    bool running_ = false;
    sysfile::MergeResult result_;
    // Last: the worker ends before the window's parts go.
    comm::JobQueue jobs_;
};

} // namespace app
