#pragma once

// The program's one progress window, as the device handlers' progress updaters drive it.
// GUI thread only.

#include "device/ProgressView.h"

#include <QPointer>

#include <atomic>
#include <QProgressDialog>

namespace app {

class MainProgress : public device::ProgressView {
public:
    explicit MainProgress(QWidget* owner);

    void Reset() override;
    void SetText(const std::string& text) override;
    void SetTotal(int total) override;
    void SetPos(int position) override;
    int GetPos() const override;
    int GetTotal() const override;
    void Open() override;
    void Close() override;
    void SetCancelable(bool on) override;
    bool IsCanceled() const override { return canceled_.load(); }
    void ClearCanceled() override { canceled_ = false; }

private:
    QProgressDialog* dialog_;
    std::atomic<bool> canceled_{false};
};

// One tick of a progress that only shows that work goes on: one step, back to 0 at the total.
void StepRound(device::ProgressView& progress);
// Opens the progress afresh at 0 of total (0: running without a total) with the text.
void OpenProgress(device::ProgressView& progress, int total, const std::string& text);

} // namespace app
