/*
 * Drives one QProgressDialog through the ProgressView interface, so that it opens and closes on
 * request and not by its own rules. A cancel is kept in a flag that outlasts Reset, until
 * ClearCanceled.
 */
#include "app/MainProgress.h"

namespace app {

namespace {
constexpr int kShowAfterMs = 250;
}

MainProgress::MainProgress(QWidget* owner) : dialog_(new QProgressDialog(owner))
{
    dialog_->setObjectName("MainProgress");
    dialog_->setCancelButton(nullptr);
    dialog_->setMinimumDuration(kShowAfterMs);
    // Otherwise reaching the maximum would reset and hide the dialog, though a round of StepRound
    // or a further stage may follow.
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
    QObject::connect(dialog_, &QProgressDialog::canceled, dialog_, [this] { canceled_ = true; });
    Reset();
}

void MainProgress::Reset()
{
    // Also stops the timer by which a progress dialog would open by itself.
    dialog_->reset();
    // Minimum and maximum both 0 make Qt show a busy bar until a total is set.
    dialog_->setRange(0, 0);
    dialog_->setLabelText(QString());
    dialog_->setCancelButton(nullptr);
}

void MainProgress::SetCancelable(bool on)
{
    if (on)
        dialog_->setCancelButtonText(QProgressDialog::tr("Cancel"));
    else
        dialog_->setCancelButton(nullptr);
}

void MainProgress::SetText(const std::string& text) { dialog_->setLabelText(QString::fromStdString(text)); }

void MainProgress::SetTotal(int total) { dialog_->setMaximum(total); }

void MainProgress::SetPos(int position) { dialog_->setValue(position); }

int MainProgress::GetPos() const { return dialog_->value(); }

int MainProgress::GetTotal() const { return dialog_->maximum(); }

void MainProgress::Open() { dialog_->show(); }

void MainProgress::Close() { dialog_->hide(); }

void StepRound(device::ProgressView& progress)
{
    const int next = progress.GetPos() + 1;
    // With a total of 4 the positions run 0, 1, 2, 3, 0; with a total of 0 it stays at 0.
    progress.SetPos(next >= progress.GetTotal() ? 0 : next);
}

void OpenProgress(device::ProgressView& progress, int total, const std::string& text)
{
    // Comes first, since it clears the text and range set next.
    progress.Reset();
    progress.SetText(text);
    progress.SetTotal(total);
    progress.SetPos(0);
    progress.Open();
}

} // namespace app
