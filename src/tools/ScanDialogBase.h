#pragma once

// What the two scan dialogs share: they show their scan run's progress, found devices and
// completion on the GUI thread, and ignore mouse input (and keys to their scan controls) while
// the scan runs. Escape or the window's close box still end the dialog; its scan run stops then.
// Threading: the scan run calls the ScanView side on its threads; everything shown is posted to
// the GUI thread, where the derived dialog's OnFound and OnCompleted run.

#include "netscan/ScanView.h"

#include <QDialog>

#include <functional>

class QProgressBar;

namespace tools {

class ScanDialogBase : public QDialog, private netscan::ScanView {
    Q_OBJECT

public:
    explicit ScanDialogBase(QWidget* parent);

protected:
    netscan::ScanView& View() { return *this; }
    // The controls disabled while a scan runs and the bar that shows its progress.
    void SetScanWidgets(QWidget* controls, QProgressBar* progress);
    // Runs the function on the GUI thread later, also when this dialog is gone by then.
    static void PostToApplication(std::function<void()> function);

    virtual void OnFound(const device::DeviceInfo& info, int foundCount) = 0;
    virtual void OnCompleted(int foundCount) = 0;

private:
    void SetScanning(bool scanning) override;
    void ShowProgress(int done, int total) override;
    void ShowFoundDevice(const device::DeviceInfo& info, int foundCount) override;
    void ScanCompleted(int foundCount) override;

    QWidget* controls_ = nullptr;
    QProgressBar* progress_ = nullptr;
};

} // namespace tools
