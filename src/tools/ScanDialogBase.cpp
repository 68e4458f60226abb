/*
 * Turns the calls a scan run makes on its own threads into events for the GUI thread, where
 * widgets may be touched and the derived dialog's OnFound and OnCompleted run. These events are
 * queued on the dialog itself, so Qt drops those still waiting when the dialog is destroyed.
 */
#include "tools/ScanDialogBase.h"

#include <QApplication>
#include <QProgressBar>

namespace tools {

ScanDialogBase::ScanDialogBase(QWidget* parent) : QDialog(parent) {}

void ScanDialogBase::SetScanWidgets(QWidget* controls, QProgressBar* progress)
{
    // Both must be set before a scan event is delivered: the posted functions use them without a
    // null check.
    controls_ = controls;
    progress_ = progress;
}

void ScanDialogBase::PostToApplication(std::function<void()> function)
{
    // With qApp as the context, the event outlives the dialog.
    QMetaObject::invokeMethod(qApp, std::move(function), Qt::QueuedConnection);
}

void ScanDialogBase::SetScanning(bool scanning)
{
    QMetaObject::invokeMethod(
        this,
        [this, scanning] {
            setAttribute(Qt::WA_TransparentForMouseEvents, scanning);
            controls_->setEnabled(!scanning);
        },
        Qt::QueuedConnection);
}

void ScanDialogBase::ShowProgress(int done, int total)
{
    QMetaObject::invokeMethod(this, [this, done, total] {
        progress_->setRange(0, total);
        progress_->setValue(done);
    }, Qt::QueuedConnection);
}

void ScanDialogBase::ShowFoundDevice(const device::DeviceInfo& info, int foundCount)
{
    QMetaObject::invokeMethod(this, [this, info, foundCount] { OnFound(info, foundCount); }, Qt::QueuedConnection);
}

void ScanDialogBase::ScanCompleted(int foundCount)
{
    QMetaObject::invokeMethod(this, [this, foundCount] { OnCompleted(foundCount); }, Qt::QueuedConnection);
}

} // namespace tools
