#include "app/ReceiveConfigC.h"

#include "app/Tr.h"
#include "sysfile/SystemDevices.h"
#include "widgets/LayoutSize.h"

#include <QFrame>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace app {

ReceiveConfigC::ReceiveConfigC(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("ReceiveConfigC");
    auto* layout = new QVBoxLayout(this);
    title_ = new QLabel(T("Scanning devices and rebuilding groups"), this);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    widgets::SetLayoutFontHeight(*title_, 12);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet("color: rgb(89, 89, 89)");
    info_ = new QLabel(this);
    info_->setWordWrap(true);
    info_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    progress_ = new QProgressBar(this);
    ok_ = new QPushButton(T("Close"), this);
    ok_->setObjectName("ok");
    connect(ok_, &QPushButton::clicked, this, &ReceiveConfigC::OnClose);
    layout->addWidget(title_);
    layout->addWidget(rule);
    layout->addWidget(info_, 1);
    layout->addWidget(progress_);
    layout->addWidget(ok_, 0, Qt::AlignRight);
    widgets::SetLayoutSize(*this, QSize(380, 200), widgets::LayoutSizing::Fixed);
}

ReceiveConfigC::~ReceiveConfigC() { CancelAndWait(std::chrono::seconds(10)); }

void ReceiveConfigC::MergeVirtualSystem(sysfile::SystemDevices& devices, std::vector<device::DeviceInfo> planned,
                                        std::vector<device::DeviceInfo> real)
{
    Open();
    Run(devices, std::move(planned), std::move(real), true);
}

void ReceiveConfigC::MergeVirtualSystemWithNetwork(sysfile::SystemDevices& devices)
{
    Open();
    // The lists are taken on the GUI thread, where the device map changes.
    Run(devices, sysfile::CollectDevices(devices, false), sysfile::CollectDevices(devices, true), false);
}

void ReceiveConfigC::Open()
{
    running_ = true;
    cancel_ = false;
    title_->setText(T("Merging virtual system with real devices"));
    info_->clear();
    ok_->setEnabled(false);
    progress_->setRange(0, 10);
    progress_->setValue(0);
    progress_->setEnabled(true);
    show();
}

void ReceiveConfigC::Run(sysfile::SystemDevices& devices, std::vector<device::DeviceInfo> planned,
                         std::vector<device::DeviceInfo> real, bool toFront)
{
    {
        std::lock_guard lock(pauseLock_);
        working_ = true;
    }
    jobs_.Do([this, &devices, planned = std::move(planned), real = std::move(real), toFront] {
        Pause(pauseMs_);
        sysfile::DeviceMerger merger(devices, this);
        merger.SetCancel(&cancel_);
        const sysfile::MergeResult result = merger.MergeDeviceLists(planned, real);
        Pause(pauseMs_);
        {
            std::lock_guard lock(pauseLock_);
            ended_ = Ended{result, toFront};
            working_ = false;
        }
        pauseWake_.notify_all();
        QMetaObject::invokeMethod(this, [this] { ShowEnd(); }, Qt::QueuedConnection);
    });
}

void ReceiveConfigC::Pause(int ms)
{
    std::unique_lock lock(pauseLock_);
    pauseWake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return cancel_.load(); });
}

void ReceiveConfigC::ShowEnd()
{
    std::optional<Ended> ended;
    {
        std::lock_guard lock(pauseLock_);
        ended.swap(ended_);
    }
    if (ended)
        Finish(ended->result, ended->toFront);
}

bool ReceiveConfigC::CancelAndWait(std::chrono::milliseconds bound)
{
    {
        std::unique_lock lock(pauseLock_);
        if (working_) {
            cancel_ = true;
            pauseWake_.notify_all();
            if (!pauseWake_.wait_for(lock, bound, [this] { return !working_; }))
                return false;
        }
    }
    ShowEnd(); // the result reaches the window without serving any other event
    return true;
}

void ReceiveConfigC::reject()
{
    if (!running_)
        OnClose();
}

void ReceiveConfigC::StartMerge(int total)
{
    QMetaObject::invokeMethod(
        this,
        [this, total] {
            info_->setText(T("Merging ... ") + QString::number(total) + T(" devices"));
            totalSteps_ = total;
            stepCounter_ = 0;
            progress_->setRange(0, std::max(total, 1));
            progress_->setValue(0);
        },
        Qt::QueuedConnection);
}

void ReceiveConfigC::ShowMergeStep(const std::string& text)
{
    QMetaObject::invokeMethod(
        this,
        [this, line = QString::fromStdString(text)] {
            info_->setText(line);
            ++stepCounter_;
            progress_->setValue(std::min(stepCounter_, progress_->maximum()));
        },
        Qt::QueuedConnection);
}

void ReceiveConfigC::Finish(const sysfile::MergeResult& result, bool toFront)
{
    result_ = result;
    QString text = QString::fromStdString(result.Text());
    for (const sysfile::MergeFailure& failure : result.failures)
        text += "\n" + QString::fromStdString(failure.name) + ": " + QString::fromStdString(failure.reason);
    info_->setText(text);
    progress_->setRange(0, 10);
    progress_->setValue(10);
    ok_->setEnabled(true);
    running_ = false;
    if (toFront) {
        raise();
        activateWindow();
    }
    emit MergeFinished();
}

void ReceiveConfigC::OnClose()
{
    hide();
    if (WhenClose)
        WhenClose();
}

} // namespace app
