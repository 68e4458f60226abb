#pragma once

// The small window of a merge run: it shows which real device is being paired, the progress
// and at the end the result with every device that was not merged, in the language chosen, a
// line each; it grows to show them as far as the screen holds it, and scrolls the rest. The merge runs on the
// window's own worker thread (a device's merge waits for the device and for calls on the GUI
// thread); the steps reach the window as posted calls. The window cannot be closed while a run
// goes; CancelAndWait ends a run early (the closing of the program).
// Threading: GUI thread, except the MergeProgress operations, which the worker calls.

#include "base/UserText.h"
#include "comm/JobQueue.h"
#include "device/DeviceInfo.h"
#include "sysfile/DeviceMerger.h"

#include <QDialog>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;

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

    // Stops a running merge after the device it is merging and waits at most bound for its end,
    // serving no events meanwhile: the GUI thread's blocking calls, which the merge of a device
    // waits for, must have been refused first (GuiExecutor::BeginShutdown). The result is shown
    // at once. True when no merge runs any more.
    bool CancelAndWait(std::chrono::milliseconds bound);

    // MergeProgress, on the worker.
    void StartMerge(int total) override;
    void ShowMergeStep(const base::UserText& text) override;

signals:
    void MergeFinished();

protected:
    // The window's close box: like Close, and refused while a merge runs.
    void reject() override;
    // The lines follow a language chosen while they show.
    void changeEvent(QEvent* event) override;

private:
    struct Ended {
        sysfile::MergeResult result;
        bool toFront = false;
    };
    // A line of the window: a device's name before its text, or the text alone.
    struct Line {
        std::string name;
        base::UserText text;
    };

    // Sleeps ms unless the run is cancelled meanwhile.
    void Pause(int ms);
    // Shows the result of a run that has ended, once.
    void ShowEnd();
    void Open();
    void Run(sysfile::SystemDevices& devices, std::vector<device::DeviceInfo> planned,
             std::vector<device::DeviceInfo> real, bool toFront);
    void Finish(const sysfile::MergeResult& result, bool toFront);
    void OnClose();
    void ShowLines(std::vector<Line> lines);
    void RenderLines();
    // As high as the lines need, as far as the screen holds the window.
    void GrowToLines();

    QLabel* title_ = nullptr;
    QLabel* info_ = nullptr;
    QScrollArea* lines_ = nullptr;
    std::vector<Line> shown_;
    QProgressBar* progress_ = nullptr;
    QPushButton* ok_ = nullptr;
    int totalSteps_ = 1;
    int stepCounter_ = 0;
    int pauseMs_ = 500;
    bool running_ = false;
    sysfile::MergeResult result_;
    std::atomic<bool> cancel_{false};
    std::mutex pauseLock_;
    bool working_ = false;       // the worker's job has not ended (under pauseLock_)
    std::optional<Ended> ended_; // a run's result not yet shown (under pauseLock_)
    std::condition_variable pauseWake_;
    // Last: the worker ends before the window's parts go.
    comm::JobQueue jobs_;
};

} // namespace app
