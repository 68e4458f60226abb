/*
 * Runs a device merge on a worker thread and shows its course in a dialog. Open resets the window,
 * then Run hands the job to jobs_; the worker reports steps through queued calls, since widgets
 * belong to the GUI thread. At its end the worker leaves the result in ended_ and posts ShowEnd,
 * which passes it to Finish. CancelAndWait can fetch the same result earlier. pauseLock_ guards
 * working_ and ended_, and pauseWake_ serves two waits: the worker's pauses and the GUI thread's
 * wait for the end.
 */
#include "app/ReceiveConfigC.h"

#include "app/DialogParts.h"
#include "app/Tr.h"
#include "shell/Translation.h"
#include "sysfile/SystemDevices.h"
#include "widgets/LayoutSize.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace app {

namespace {

// The window's least size in layout units.
constexpr int kWidth = 380;
constexpr int kHeight = 200;

} // namespace

ReceiveConfigC::ReceiveConfigC(QWidget* parent) : QDialog(parent)
{
    setObjectName("ReceiveConfig");
    widgets::KeepTranslated(*this, "Merging Devices", TableWords());
    auto* layout = new QVBoxLayout(this);
    title_ = DialogHeading(this, "Scanning devices and rebuilding groups");
    title_->setObjectName("title");
    title_->setWordWrap(true);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet("color: rgb(89, 89, 89)");
    info_ = new QLabel(this);
    info_->setObjectName("info");
    info_->setWordWrap(true);
    info_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    info_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lines_ = new QScrollArea(this);
    lines_->setObjectName("lines");
    lines_->setWidgetResizable(true);
    lines_->setFrameShape(QFrame::NoFrame);
    lines_->setWidget(info_);
    progress_ = new QProgressBar(this);
    ok_ = NamedButton(this, "ok", "Close");
    connect(ok_, &QPushButton::clicked, this, &ReceiveConfigC::OnClose);
    layout->addWidget(title_);
    layout->addWidget(rule);
    layout->addWidget(lines_, 1);
    layout->addWidget(progress_);
    layout->addWidget(ok_, 0, Qt::AlignRight);
    widgets::SetLayoutSize(*this, QSize(kWidth, kHeight));
}

// Done here, while the widgets still exist, because showing the result writes to them.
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
    // Stays true until Finish, and reject() does nothing as long as it is. cancel_ is cleared as
    // well, or an earlier cancel would cut short the new run's pauses.
    running_ = true;
    cancel_ = false;
    widgets::KeepTranslated(*title_, "Merging virtual system with real devices", TableWords());
    ShowLines({});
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
        // Set before the job is queued, so that a CancelAndWait right after this waits even if the
        // worker has not started yet.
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
            // Both change under one lock: whoever sees working_ false also finds the result in
            // ended_.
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
    // The predicate is checked before sleeping, so a run already cancelled does not pause at all.
    pauseWake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return cancel_.load(); });
}

void ReceiveConfigC::ShowEnd()
{
    std::optional<Ended> ended;
    {
        std::lock_guard lock(pauseLock_);
        // Swapping takes the result out, so of the posted call and CancelAndWait the first shows
        // it and the second finds nothing.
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
            // Set under the lock, so that a worker between testing cancel_ and falling asleep in
            // Pause cannot miss the wake-up.
            cancel_ = true;
            pauseWake_.notify_all();
            // When the bound passes, the run is still cancelled, and its result arrives later
            // through the posted ShowEnd.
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
            ShowLines({{{}, base::UserText("Merging ... %1 devices", {std::to_string(total)})}});
            totalSteps_ = total;
            stepCounter_ = 0;
            // A range of 0 to 0 would turn the bar into a busy indicator, so a total of 0 gives
            // the range 0 to 1.
            progress_->setRange(0, std::max(total, 1));
            progress_->setValue(0);
        },
        Qt::QueuedConnection);
}

void ReceiveConfigC::ShowMergeStep(const base::UserText& text)
{
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            ShowLines({{{}, text}});
            ++stepCounter_;
            // QProgressBar ignores values outside its range; capped, the bar stays full when more
            // steps come than announced.
            progress_->setValue(std::min(stepCounter_, progress_->maximum()));
        },
        Qt::QueuedConnection);
}

void ReceiveConfigC::Finish(const sysfile::MergeResult& result, bool toFront)
{
    result_ = result;
    std::vector<Line> lines{{{}, result.Message()}};
    for (const sysfile::MergeFailure& failure : result.failures)
        lines.push_back({failure.name, failure.reason});
    ShowLines(std::move(lines));
    progress_->setRange(0, 10);
    progress_->setValue(10);
    ok_->setEnabled(true);
    // Cleared before MergeFinished is emitted, so that its receivers find the run over and
    // LastResult() up to date.
    running_ = false;
    if (toFront) {
        raise();
        activateWindow();
    }
    emit MergeFinished();
}

void ReceiveConfigC::ShowLines(std::vector<Line> lines)
{
    shown_ = std::move(lines);
    RenderLines();
}

void ReceiveConfigC::RenderLines()
{
    QStringList texts;
    for (const Line& line : shown_) {
        const QString text = T(line.text);
        texts << (line.name.empty() ? text : QString::fromStdString(line.name) + ": " + text);
    }
    info_->setText(texts.join('\n'));
    if (isVisible())
        GrowToLines();
}

void ReceiveConfigC::GrowToLines()
{
    // Brings pending layout changes into effect first, as the sizes of the view are measured
    // below.
    layout()->activate();
    const QSize room = widgets::ClientRoom(*this).size();
    const QWidget& view = *lines_->viewport();
    // As wide as the longest line with a scroll bar beside it, then as high as the lines wrap.
    int widest = 0;
    for (const QString& line : info_->text().split('\n'))
        widest = std::max(widest, info_->fontMetrics().horizontalAdvance(line));
    const int besides = width() - view.width();
    // The window does not get narrower here, and the inner max keeps the upper bound from falling
    // below the lower one, which std::clamp requires. With a window 380 wide, a view of 360, a
    // longest line of 500, no margin and a bar of 15, the wish is 500 + 15 + 20 = 535; on a screen
    // with room for 450 it becomes 450 and the lines wrap.
    const int wide = std::clamp(widest + 2 * info_->margin() + lines_->verticalScrollBar()->sizeHint().width() + besides,
                                width(), std::max(width(), room.width()));
    // The height is asked for the width the text will have after resizing: 535 - 20 = 515 in that
    // example. If 40 pixels are missing, a height of 200 becomes 240, or the screen's room if that
    // is less.
    const int missing = info_->heightForWidth(wide - besides) - view.height();
    const int high = missing > 0 ? std::min(height() + missing, room.height()) : height();
    if (wide != width() || high != height()) {
        resize(wide, high);
        widgets::KeepOnScreen(*this);
    }
}

void ReceiveConfigC::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        RenderLines();
}

void ReceiveConfigC::OnClose()
{
    hide();
    if (WhenClose)
        WhenClose();
}

} // namespace app
