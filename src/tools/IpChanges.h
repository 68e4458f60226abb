#pragma once

// The network view's IP changes: the single change of a double-clicked device, the automatic
// change of every invalid device and the expert change of the selected ones. The dialogs and
// questions run here on the GUI thread; the commands go out and the answers are awaited on the
// run's thread while the progress window shows "Changing IP" (its Cancel ends the wait) and the
// view ignores input. A device that answers from its new address after the wait has its row
// marked changed and is reported then, once no other box of the view is open.
// Threading: GUI thread, except OnReply (any thread, the discovery receive thread).

#include "netscan/GroupChangeReport.h"
#include "netscan/IpChangeRun.h"
#include "netscan/NetscanConstants.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace device {
class ProgressView;
}
namespace netscan {
class AdapterTable;
class DeviceTable;
class Sleeper;
} // namespace netscan

namespace tools {

class AutoIpChangeDialog;
class ExpertIpChangeDialog;
class IpChangeDialog;

// The view's messages and questions, and the modal run of a dialog; tests answer them.
struct IpChangePrompts {
    enum class Icon { Information, Warning };
    std::function<void(QWidget* parent, Icon icon, const QString& title, const QString& text)> message;
    // Buttons "Ok" and "Cancel" (warning icon); true for Ok.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> okCancel;
    // Buttons Yes and No (question icon); true for Yes.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> yesNo;
    // Runs the dialog modally; true when it was accepted.
    std::function<bool(QDialog& dialog)> run;

    static IpChangePrompts MessageBoxes();
};

// How long a change waits for the devices' answers, and how long answers that come after the
// wait are gathered into one report.
struct IpChangeTimings {
    int confirmWaitMs = netscan::kChangeIpWaitMs;
    int lateReportGatherMs = netscan::kLateReportGatherMs;
};

struct IpChangeServices {
    netscan::DeviceTable& devices;
    const netscan::AdapterTable& adapters;
    netscan::Sleeper& sleeper;
    // The adapter lines the expert dialog shows.
    std::function<std::vector<std::string>()> adapterLines = {};
    // Whether the IP changes are offered now (asked at every action).
    std::function<bool()> changesAllowed = {};
    std::function<bool()> isManufacturerDebugMode = {};
    bool loopbackOnly = false;
    // The program's progress window (none: no progress is shown).
    device::ProgressView* progress = nullptr;
    // The view redraws its table (after RefreshTable) and ignores or takes input.
    std::function<void()> refresh = {};
    std::function<void(bool blocked)> blockInput = {};
    IpChangePrompts prompts = IpChangePrompts::MessageBoxes();
    IpChangeTimings timings = {};
    // A device answers from the address it was given (a confirmed change, also a late one): the
    // program's own link to it follows it there (mac, the address it had, the new one).
    std::function<void(const std::string& mac, const std::string& from, const std::string& to)> deviceMoved = {};
};

class IpChanges : public QObject {
    Q_OBJECT

public:
    IpChanges(IpChangeServices services, QWidget* view);
    ~IpChanges() override;

    // Where the commands go (none: nothing is sent); the view's discovery reader.
    void SetSender(netscan::IpChangeSender* sender);
    // A discovery reply, from any thread.
    void OnReply(const std::string& mac, const std::string& ip);
    // Ends a run under way (the program closes).
    void Stop();
    bool IsBusy() const { return busy_; }

    void BeginSingleIpChange(int row);
    void ChangeSingleIp();
    void OnAutoButton();
    void AutoChangeIp(const std::string& range);
    void OnExpertButton();
    void ExpertChangeIp();

    IpChangeDialog& SingleDialog() const { return *single_; }
    AutoIpChangeDialog& AutoDialog() const { return *auto_; }
    ExpertIpChangeDialog& ExpertDialog() const { return *expert_; }

private:
    class ForwardingSender;
    struct GroupRun {
        netscan::GroupChangeMode mode = netscan::GroupChangeMode::Auto;
        int total = 0;
        int slaves = 0;
        int assigned = 0;
    };
    // Which report a late answer belongs to: a group change's mode, none for a single change.
    using ReportKind = std::optional<netscan::GroupChangeMode>;

    void StartGroupChange(const GroupRun& group, const std::vector<std::size_t>& rows, const std::string& prefix,
                          int firstHost);
    void StartRun(std::vector<netscan::IpChangeOrder> orders, int pauseAfterMs, std::optional<GroupRun> group);
    void OpenProgress(int total);
    void CloseProgress();
    void FinishRun(const std::vector<netscan::IpChangeResult>& results, const std::optional<GroupRun>& group);
    void ShowSingleResult(const netscan::IpChangeResult& result);
    void ShowGroupResult(const GroupRun& group, const std::vector<netscan::IpChangeResult>& results);
    void AwaitLateAnswers(const std::vector<netscan::IpChangeResult>& results, const std::optional<GroupRun>& group);
    void OnLateAnswer(const netscan::IpChangeResult& result);
    void ShowLateReports();
    void FollowMovedDevices(const std::vector<netscan::IpChangeResult>& results);
    void ClearSelections();
    bool MayStart() const;
    void Message(IpChangePrompts::Icon icon, const char* title, const QString& text);

    IpChangeServices services_;
    QWidget* view_;
    std::string singleMac_;
    bool busy_ = false;
    std::map<std::string, ReportKind> awaitedLate_; // by MAC: changes reported not confirmed
    std::set<std::string> runMacs_;                 // the devices of the last run started
    std::vector<netscan::IpChangeResult> heldLate_; // answered before their run's end was shown
    std::vector<std::pair<ReportKind, std::string>> gatheredLate_; // new addresses to report
    bool lateReportPending_ = false;
    int messagesShown_ = 0;      // message boxes open now
    bool lateReportHeld_ = false; // a late report waits for the open box to close
    std::unique_ptr<IpChangeDialog> single_;
    std::unique_ptr<AutoIpChangeDialog> auto_;
    std::unique_ptr<ExpertIpChangeDialog> expert_;
    std::unique_ptr<ForwardingSender> sender_;
    // Last: destroyed first, so its thread has ended before anything it reaches goes.
    std::unique_ptr<netscan::IpChangeRun> run_;
};

// Replaces the "%d" or "%s" of a translated text.
QString WithValue(const char* key, const QString& value);

} // namespace tools
