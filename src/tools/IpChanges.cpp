/*
 * Carries out IP changes of one device or a group, from the question to the user to the final
 * report. The three entry points, BeginSingleIpChange, OnAutoButton and OnExpertButton, end in
 * StartRun, which gives run_ a list of MACs with their new addresses. Results return to this
 * object's thread as queued calls and are applied in FinishRun. Answers after the wait go from
 * OnReply through OnLateAnswer to ShowLateReports. busy_ bars a second start between StartRun and
 * FinishRun, while messagesShown_ and the late-answer members keep late reports from opening over
 * another message.
 */
#include "tools/IpChanges.h"

#include "base/Log.h"
#include "device/ProgressView.h"
#include "netscan/AdapterTable.h"
#include "netscan/DeviceTable.h"
#include "netscan/IpAddressPlan.h"
#include "netscan/IpValidity.h"
#include "netscan/NetscanConstants.h"
#include "netscan/TextParts.h"
#include "tools/IpChangeDialogs.h"
#include "tools/ToolText.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>

namespace tools {

namespace {

constexpr const char* kChangingIp = "Changing IP";
constexpr const char* kLoopbackPrefix = "127.";
constexpr const char* kNoAdaptor = "No network adaptor is selected: no IP address was changed.";
constexpr const char* kOffLoopback =
    "The program keeps to loopback: only addresses of a loopback adaptor are handed out. No IP address was changed.";

// An adapter line "index,address,mask,type" of a loopback address.
bool IsLoopbackLine(const std::string& line)
{
    const std::vector<std::string> fields = netscan::SplitAt(line, ',');
    return fields.size() > 1 && fields[1].starts_with(kLoopbackPrefix);
}

QMessageBox::Icon BoxIcon(IpChangePrompts::Icon icon)
{
    return icon == IpChangePrompts::Icon::Warning ? QMessageBox::Warning : QMessageBox::Information;
}

// The translated lines of a report, their "%d" and "%s" filled in.
QString ReportText(const netscan::GroupChangeReport& report)
{
    QString text;
    for (const netscan::ReportLine& line : report.lines) {
        // The key is translated with its placeholders still in it; once a number is filled in, the
        // text would no longer match a translation. With number 3, "%d" becomes "3".
        QString piece = Tr(line.key);
        if (line.number)
            piece.replace(QStringLiteral("%d"), QString::number(*line.number));
        if (line.text)
            piece.replace(QStringLiteral("%s"), QString::fromStdString(*line.text));
        // Pieces are joined with nothing between them, so line breaks have to come from the texts
        // themselves.
        text += piece;
    }
    return text;
}

} // namespace

// Forwards to the view's sender while it exists; the view takes it away before it goes.
class IpChanges::ForwardingSender final : public netscan::IpChangeSender {
public:
    // Takes the lock that the two forwarding calls hold while they use the target. When
    // Set(nullptr) returns, no call into the old target is running and no new one can begin.
    void Set(netscan::IpChangeSender* target)
    {
        std::lock_guard guard(lock_);
        target_ = target;
    }
    bool SendChangeIp(const std::array<int, 4>& address, const std::string& mac, int port) override
    {
        std::lock_guard guard(lock_);
        // Without a target the result is false, so the caller sees an order that was not sent.
        return target_ && target_->SendChangeIp(address, mac, port);
    }
    void AskForReplies() override
    {
        std::lock_guard guard(lock_);
        if (target_)
            target_->AskForReplies();
    }

private:
    std::mutex lock_;
    netscan::IpChangeSender* target_ = nullptr;
};

QString WithValue(const char* key, const QString& value)
{
    QString text = Tr(key);
    const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("%[ds]")));
    return at < 0 ? text : text.replace(at, 2, value);
}

// These prompts block their caller but run an event loop of their own, so timers and queued calls
// of IpChanges are still delivered while a box or dialog is open.
IpChangePrompts IpChangePrompts::MessageBoxes()
{
    IpChangePrompts prompts;
    prompts.message = [](QWidget* parent, Icon icon, const QString& title, const QString& text) {
        QMessageBox box(BoxIcon(icon), title, text, QMessageBox::NoButton, parent);
        box.addButton(Tr("Ok"), QMessageBox::AcceptRole);
        box.exec();
    };
    prompts.okCancel = Prompts::MessageBoxes().okCancel;
    prompts.yesNo = [](QWidget* parent, const QString& title, const QString& text) {
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    prompts.run = [](QDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    return prompts;
}

// run_ is built from *sender_, so sender_ must be declared before run_ in the class: members are
// initialised in declaration order, not in the order of this list.
IpChanges::IpChanges(IpChangeServices services, QWidget* view)
    : services_(std::move(services)), view_(view), single_(std::make_unique<IpChangeDialog>(view)),
      auto_(std::make_unique<AutoIpChangeDialog>(view)), expert_(std::make_unique<ExpertIpChangeDialog>(view)),
      sender_(std::make_unique<ForwardingSender>()),
      run_(std::make_unique<netscan::IpChangeRun>(services_.devices, *sender_, services_.sleeper,
                                                  services_.timings.confirmWaitMs))
{
}

// The run's callbacks hold this, so the run is stopped while the members are still alive.
IpChanges::~IpChanges() { Stop(); }

// A null sender detaches the view: orders then count as not sent.
void IpChanges::SetSender(netscan::IpChangeSender* sender) { sender_->Set(sender); }

void IpChanges::OnReply(const std::string& mac, const std::string& ip)
{
    // The run returns a result here for a late answer, while other replies end inside it. The
    // result is copied into a queued call, so the table and the message boxes are touched on this
    // object's thread, and the call is dropped if the object is gone by then.
    if (const std::optional<netscan::IpChangeResult> late = run_->OnReply(mac, ip))
        QMetaObject::invokeMethod(this, [this, result = *late] { OnLateAnswer(result); }, Qt::QueuedConnection);
}

void IpChanges::Stop() { run_->Stop(); }

bool IpChanges::MayStart() const
{
    // Without a changesAllowed callback, a run under way is the one thing that bars a start.
    return !busy_ && (!services_.changesAllowed || services_.changesAllowed());
}

void IpChanges::Message(IpChangePrompts::Icon icon, const char* title, const QString& text)
{
    if (!services_.prompts.message)
        return;
    // The box runs an event loop, so ShowLateReports can be called while it is open; a count above
    // 0 tells it to wait. A counter rather than a flag keeps this right if a second message opens
    // before the first is closed.
    ++messagesShown_;
    services_.prompts.message(view_, icon, Tr(title), text);
    --messagesShown_;
    // Late answers that came while the box was open are reported now that it is closed.
    if (messagesShown_ == 0 && std::exchange(lateReportHeld_, false))
        QTimer::singleShot(0, this, [this] { ShowLateReports(); });
}

// The row is an index into the device table as it is now. Negative and outdated indexes are
// ignored without a message, as are rows for which IsMaker is false.
void IpChanges::BeginSingleIpChange(int row)
{
    if (!MayStart() || row < 0)
        return;
    const std::vector<netscan::DeviceRow> rows = services_.devices.Rows();
    if (static_cast<std::size_t>(row) >= rows.size() || !rows[static_cast<std::size_t>(row)].IsMaker())
        return;
    const netscan::DeviceRow& device = rows[static_cast<std::size_t>(row)];
    const bool debug = services_.isManufacturerDebugMode && services_.isManufacturerDebugMode();
    // The module type and the debug mode decide together: refuse with a warning, ask first because
    // the slaves are affected too, or go straight to the dialog.
    switch (netscan::SingleChangeRule(device.module, debug)) {
    case netscan::SingleChangeStep::Refuse:
        Message(IpChangePrompts::Icon::Warning, "IP Change",
                Tr("IP change not possible for Salve module type. Try changing IP for Master Device!"));
        return;
    case netscan::SingleChangeStep::AskMaster:
        if (!services_.prompts.okCancel(view_, Tr("IP Change"),
                                        Tr("IP change on master module will change IP for all slave devices of this module")))
            return;
        break;
    case netscan::SingleChangeStep::Proceed: break;
    }
    single_->close();
    single_->Prepare(device.ip);
    // The device is carried by its MAC: rows above it may age out while the dialog is open.
    singleMac_ = device.mac;
    if (services_.prompts.run(*single_))
        ChangeSingleIp();
}

// Checks the typed address in three stages: its format, whether a device may have it, and whether
// it is in use. The first two end with a warning, while the third can be overruled by the user.
void IpChanges::ChangeSingleIp()
{
    const std::string typed = single_->NewIp();
    single_->close();
    const netscan::NewAddress address = netscan::CheckNewAddress(typed, services_.loopbackOnly);
    if (address.verdict == netscan::NewAddress::WrongFormat) {
        Message(IpChangePrompts::Icon::Warning, "Wrong IP Format",
                Tr("Enter an IP Address in   X.X.X.X  Format (0<X<256)."));
        return;
    }
    if (address.verdict == netscan::NewAddress::NotAssignable) {
        Message(IpChangePrompts::Icon::Warning, "Wrong IP Format",
                WithValue("IP %s cannot be given to a device.", QString::fromStdString(address.text)));
        return;
    }
    // A result of 0 or more is the row that has this address. Accepting the dialog without an edit
    // can lead here too, since the device's own row has the address.
    if (services_.devices.FindRowByIp(address.text) >= 0
        && !services_.prompts.yesNo(view_, Tr("IP Change"),
                                    WithValue("IP %s exists. Do you want to change IP nevertheless?",
                                              QString::fromStdString(address.text))))
        return;
    // One order, no pause and no group: the missing group makes FinishRun show the single-device
    // result.
    StartRun({{singleMac_, address.text}}, 0, std::nullopt);
}

void IpChanges::OnAutoButton()
{
    if (!MayStart())
        return;
    const std::optional<std::string> range = netscan::AutoChangeRange(services_.adapters);
    if (!range) {
        Message(IpChangePrompts::Icon::Warning, "Auto IP", Tr("No IP Range is selected or available"));
        return;
    }
    // Under the loopback switch nothing but loopback addresses may be handed out.
    if (services_.loopbackOnly && !range->starts_with(kLoopbackPrefix)) {
        Message(IpChangePrompts::Icon::Warning, "Auto IP", Tr(kOffLoopback));
        return;
    }
    auto_->SetRange(*range);
    // The range the user has just confirmed is passed on, not looked up again, so the addresses
    // given out match the dialog.
    if (services_.prompts.run(*auto_))
        AutoChangeIp(*range);
}

void IpChanges::AutoChangeIp(const std::string& range)
{
    auto_->close();
    const netscan::GroupSelection selection = netscan::InvalidRowsForAuto(services_.devices.Rows());
    // The last field, the number of assigned addresses, stays 0 until StartGroupChange has made
    // the plan.
    GroupRun group{netscan::GroupChangeMode::Auto, static_cast<int>(selection.rows.size()), selection.slaves, 0};
    StartGroupChange(group, selection.rows, netscan::PrefixOf(range), netscan::kFirstPlannedHost);
}

void IpChanges::OnExpertButton()
{
    if (!MayStart())
        return;
    std::vector<std::string> lines = services_.adapterLines ? services_.adapterLines() : std::vector<std::string>{};
    if (services_.loopbackOnly)
        std::erase_if(lines, [](const std::string& line) { return !IsLoopbackLine(line); });
    expert_->Prepare(lines);
    if (services_.prompts.run(*expert_)) {
        ExpertChangeIp();
        return;
    }
    // After a cancel neither the adapter rows nor the selected devices are kept for the next time.
    expert_->Clear();
    ClearSelections();
}

void IpChanges::ExpertChangeIp()
{
    // Both choices are copied before the dialog is emptied and closed.
    const std::string prefix = expert_->Prefix();
    const int start = expert_->StartHost();
    expert_->Clear();
    expert_->close();
    const bool debug = services_.isManufacturerDebugMode && services_.isManufacturerDebugMode();
    const netscan::GroupSelection selection = netscan::SelectedRowsForExpert(services_.devices.Rows(), debug);
    GroupRun group{netscan::GroupChangeMode::Expert, static_cast<int>(selection.rows.size()), selection.slaves, 0};
    // Without an adaptor there is no subnet to number the devices in: nothing is sent, and the
    // report names what is missing rather than a lack of free addresses.
    const bool offLoopback = services_.loopbackOnly && !prefix.starts_with(kLoopbackPrefix);
    // An empty selection passes this check even without an adaptor, and StartGroupChange then
    // reports on zero devices. An empty prefix also counts as off loopback when the switch is on,
    // so the message tests for it first and names the missing adaptor.
    if (!selection.rows.empty() && (prefix.empty() || offLoopback)) {
        ClearSelections();
        Message(IpChangePrompts::Icon::Warning, "Group IP Change", Tr(prefix.empty() ? kNoAdaptor : kOffLoopback));
        return;
    }
    StartGroupChange(group, selection.rows, prefix, start);
}

void IpChanges::StartGroupChange(const GroupRun& group, const std::vector<std::size_t>& rows, const std::string& prefix,
                                 int firstHost)
{
    // With no rows there is nothing to send: the report is shown at once and busy_ is never set.
    if (rows.empty()) {
        ClearSelections();
        ShowGroupResult(group, {});
        return;
    }
    const netscan::AddressPlan plan = netscan::AssignAddresses(services_.devices.Rows(), rows, prefix, firstHost,
                                                               netscan::OwnAddresses(services_.adapters));
    // An order names its device by MAC, not by row, because rows may shift while the run is under
    // way.
    std::vector<netscan::IpChangeOrder> orders;
    for (const netscan::PlannedAddress& entry : plan.entries)
        orders.push_back({entry.mac, entry.address});
    // The copy adds the number of addresses the plan found, which can then be counted against the
    // group's total in the report.
    GroupRun planned = group;
    planned.assigned = plan.found;
    const int pause = group.mode == netscan::GroupChangeMode::Expert ? netscan::kExpertPauseMs : 0;
    StartRun(std::move(orders), pause, planned);
}

// Starts the run and sets up the way back from it. Its progress and done callbacks do no work
// themselves but post to this object, so the progress view, the table and the messages are handled
// on its thread.
void IpChanges::StartRun(std::vector<netscan::IpChangeOrder> orders, int pauseAfterMs, std::optional<GroupRun> group)
{
    // The count and the MACs are taken first, because orders is moved into the run below.
    // OnLateAnswer needs the MACs to recognise devices of the current run.
    const int total = static_cast<int>(orders.size());
    runMacs_.clear();
    for (const netscan::IpChangeOrder& order : orders)
        runMacs_.insert(order.mac);
    netscan::IpChangeFeeds feeds;
    feeds.progress = [this](int confirmed, int) {
        QMetaObject::invokeMethod(this, [this, confirmed] {
            if (services_.progress)
                services_.progress->SetPos(confirmed);
        }, Qt::QueuedConnection);
    };
    // The group is captured by value, since the caller's copy is gone by the time the run ends.
    feeds.done = [this, group](std::vector<netscan::IpChangeResult> results) {
        QMetaObject::invokeMethod(this, [this, group, results = std::move(results)] { FinishRun(results, group); },
                                  Qt::QueuedConnection);
    };
    // The pointer is copied so that the callback does not reach through this. Without a progress
    // view it reports false and the run cannot be cancelled this way.
    device::ProgressView* progress = services_.progress;
    feeds.cancelled = [progress] { return progress && progress->IsCanceled(); };
    // If the run does not start, busy_ stays false and neither the input block nor the progress
    // view is switched on.
    if (!run_->Start(std::move(orders), pauseAfterMs, std::move(feeds)))
        return;
    // Setting this after Start is early enough: the done callback is queued and cannot reach
    // FinishRun before this function has returned to the event loop. For the same reason the first
    // progress report comes after OpenProgress has set the position to 0.
    busy_ = true;
    if (services_.blockInput)
        services_.blockInput(true);
    OpenProgress(total);
}

void IpChanges::OpenProgress(int total)
{
    if (!services_.progress)
        return;
    services_.progress->Reset();
    services_.progress->SetText(Tr(kChangingIp).toStdString());
    services_.progress->SetTotal(total);
    services_.progress->SetPos(0);
    // Cancel ends the wait for the answers; a device that answers later is still confirmed.
    services_.progress->ClearCanceled();
    services_.progress->SetCancelable(true);
    services_.progress->Open();
}

void IpChanges::CloseProgress()
{
    if (services_.progress)
        services_.progress->Close();
}

void IpChanges::FinishRun(const std::vector<netscan::IpChangeResult>& results, const std::optional<GroupRun>& group)
{
    // This must come before AwaitLateAnswers: while busy_ is set, OnLateAnswer would put the held
    // answers of this run back on hold instead of applying them.
    busy_ = false;
    CloseProgress();
    // The run's results go into the table before any held late answer, so a "not confirmed" cannot
    // overwrite the newer confirmation.
    netscan::ApplyChangeResults(services_.devices, results);
    FollowMovedDevices(results);
    AwaitLateAnswers(results, group);
    if (services_.refresh)
        services_.refresh();
    // Input is released before the result is shown, because the message box blocks until it is
    // closed.
    if (services_.blockInput)
        services_.blockInput(false);
    if (group) {
        ClearSelections();
        ShowGroupResult(*group, results);
    } else if (!results.empty()) {
        ShowSingleResult(results.front());
    }
}

void IpChanges::AwaitLateAnswers(const std::vector<netscan::IpChangeResult>& results, const std::optional<GroupRun>& group)
{
    for (const netscan::IpChangeResult& result : results) {
        // An unconfirmed device is remembered with the kind of run it belonged to, none for a
        // single change. Any other outcome removes an entry left by an earlier run, so a later
        // answer is not counted towards that one.
        if (result.outcome == netscan::IpChangeOutcome::NotConfirmed)
            awaitedLate_[result.mac] = group ? ReportKind(group->mode) : std::nullopt;
        else
            awaitedLate_.erase(result.mac);
    }
    // Answers that came between the end of the wait and this moment.
    std::vector<netscan::IpChangeResult> held;
    // The list is emptied by the swap before the loop, because OnLateAnswer may add to heldLate_
    // itself.
    held.swap(heldLate_);
    for (const netscan::IpChangeResult& result : held)
        OnLateAnswer(result);
}

void IpChanges::OnLateAnswer(const netscan::IpChangeResult& result)
{
    // A device of the run under way answers after its wait but before the run's end reached
    // this thread: its "not confirmed" must not overwrite the late answer.
    if (busy_ && runMacs_.contains(result.mac)) {
        heldLate_.push_back(result);
        return;
    }
    const auto awaited = awaitedLate_.find(result.mac);
    // A device nobody waits for is reported like a single change.
    const ReportKind kind = awaited != awaitedLate_.end() ? awaited->second : std::nullopt;
    if (awaited != awaitedLate_.end())
        awaitedLate_.erase(awaited);
    netscan::ApplyChangeResults(services_.devices, {result});
    FollowMovedDevices({result});
    if (services_.refresh)
        services_.refresh();
    gatheredLate_.emplace_back(kind, result.address);
    // The first answer starts the timer and the following ones just join the list. Three answers
    // within the gather time thus lead to one call of ShowLateReports.
    if (std::exchange(lateReportPending_, true))
        return;
    QTimer::singleShot(services_.timings.lateReportGatherMs, this, [this] { ShowLateReports(); });
}

void IpChanges::FollowMovedDevices(const std::vector<netscan::IpChangeResult>& results)
{
    if (!services_.deviceMoved)
        return;
    for (const netscan::IpChangeResult& result : results) {
        const bool answered = result.outcome == netscan::IpChangeOutcome::Confirmed
                              || result.outcome == netscan::IpChangeOutcome::ConfirmedLate;
        if (answered && !result.from.empty() && result.from != result.address)
            services_.deviceMoved(result.mac, result.from, result.address);
    }
}

void IpChanges::ShowLateReports()
{
    // Cleared first, so an answer that arrives while the report waits or is being read starts a
    // timer of its own.
    lateReportPending_ = false;
    // A box still open (a "not confirmed" warning the late answer belies) is read first: the
    // report does not open over it.
    if (messagesShown_ > 0) {
        // Message sees this flag when the last open box closes and calls this method again; the
        // gathered answers stay in place until then.
        lateReportHeld_ = true;
        return;
    }
    std::vector<std::pair<ReportKind, std::string>> gathered;
    // The answers are moved to a local list because each message below runs an event loop, in
    // which OnLateAnswer may append new ones. Those wait for the next report.
    gathered.swap(gatheredLate_);
    // One message per kind that has answers: single changes first, then automatic, then expert
    // ones. One single and two expert answers give an "IP Changed" box with one address and a
    // "Group IP Change" box with two.
    for (const ReportKind kind : {ReportKind(), ReportKind(netscan::GroupChangeMode::Auto),
                                  ReportKind(netscan::GroupChangeMode::Expert)}) {
        std::vector<std::string> addresses;
        for (const auto& [owner, address] : gathered)
            if (owner == kind)
                addresses.push_back(address);
        if (addresses.empty())
            continue;
        Message(IpChangePrompts::Icon::Information, kind ? "Group IP Change" : "IP Changed",
                ReportText(netscan::BuildLateReport(kind, addresses)));
    }
}

void IpChanges::ShowSingleResult(const netscan::IpChangeResult& result)
{
    const QString address = QString::fromStdString(result.address);
    // A late confirmation reads like one in time, and both outcomes in which no order went out
    // share one text.
    switch (result.outcome) {
    case netscan::IpChangeOutcome::Confirmed:
    case netscan::IpChangeOutcome::ConfirmedLate:
        Message(IpChangePrompts::Icon::Information, "IP Changed", WithValue("IP is changed to %s ", address));
        break;
    case netscan::IpChangeOutcome::NotConfirmed:
        Message(IpChangePrompts::Icon::Warning, "IP Change",
                WithValue("IP change to %s is not confirmed: the device did not answer from it.", address));
        break;
    case netscan::IpChangeOutcome::NotSent:
    case netscan::IpChangeOutcome::NoAddress:
        Message(IpChangePrompts::Icon::Warning, "IP Change", Tr("IP is not changed: the device is no longer listed."));
        break;
    }
}

void IpChanges::ShowGroupResult(const GroupRun& group, const std::vector<netscan::IpChangeResult>& results)
{
    // total, slaves and assigned were fixed before the run, and results says what became of the
    // orders. The report built from them also decides whether the box is a warning.
    const netscan::GroupChangeReport report = netscan::BuildGroupReport(
        netscan::CountGroupChange(group.total, group.slaves, group.assigned, results), group.mode);
    Message(report.warning ? IpChangePrompts::Icon::Warning : IpChangePrompts::Icon::Information, "Group IP Change",
            ReportText(report));
}

void IpChanges::ClearSelections()
{
    // Deselects the devices in the table; the refresh lets the view pick that up.
    services_.devices.SelectAll(false);
    if (services_.refresh)
        services_.refresh();
}

} // namespace tools
