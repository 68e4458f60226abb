/*
 * Carries out the main window's commands on the whole system by passing them on to helpers. The
 * system file and the merge window work on the same link to the device and group maps, while
 * export, import, slots and the store question go through a command object made anew by Commands.
 * What this code adds is mainly the bracket around a large change: the layout and refresh pauses,
 * and the mouse lock. After a merge is started the lock stays on until the merge window reports
 * the end or closes. What the command objects know of the opened system is kept in opened_ between
 * them.
 */
#include "app/SystemController.h"

#include "app/DesignerHost.h"
#include "app/DeviceViews.h"
#include "app/ReceiveConfigC.h"
#include "app/Sonvard3.h"
#include "app/WindowSystemCommands.h"
#include "base/Log.h"
#include "device/GuiExecutor.h"
#include "shell/DeviceSystem.h"
#include "shell/DeviceSystemFileLink.h"
#include "shell/GroupSystem.h"
#include "shell/MainSettings.h"
#include "shell/UserModes.h"
#include "sysfile/GroupRebuild.h"
#include "sysfile/SystemFile.h"

namespace app {

namespace {
// A device's merge waits for the device at most a few seconds; the closing waits a little longer.
constexpr auto kMergeCancelBound = std::chrono::seconds(10);

// Held while every device and tile comes or goes in one turn: the device views lay out and the
// designer refreshes once, at its end, instead of once for each of them.
class WholeSystemChange {
public:
    // Both pauses last as long as this object, so it must be a named local; a temporary would end
    // them before the work starts. Members are destroyed in reverse, so the designer's pause ends
    // before that of the views.
    explicit WholeSystemChange(const SystemController::Parts& parts)
        : views_(parts.views), designer_(parts.designer.Designer())
    {
    }

private:
    const DeviceViews::LayoutPause views_;
    const designer::Sonvard3Test1::RefreshPause designer_;
};
} // namespace

// The body must read parts_, not parts, whose file key has been moved away. The link is made
// before the system file that is built on it, and the member order in the class destroys them the
// other way round.
SystemController::SystemController(Parts parts) : parts_(std::move(parts))
{
    systemLink_ = std::make_unique<shell::DeviceSystemFileLink>(parts_.devices, parts_.groups);
    systemFile_ = std::make_unique<sysfile::SystemFile>(*systemLink_, parts_.designer);
    host_ = std::make_unique<WindowSystemCommands>(parts_.window);
    receiveConfig_ = new ReceiveConfigC(&parts_.window);
    // The mouse lock of a merge ends with the merge and, at the latest, with Close.
    Sonvard3& window = parts_.window;
    receiveConfig_->WhenClose = [&window] {
        window.CloseMergerDlg();
        window.ReleaseMouseCB();
    };
    QObject::connect(receiveConfig_, &ReceiveConfigC::MergeFinished, &window, &Sonvard3::ReleaseMouseCB);
}

SystemController::~SystemController()
{
    // The merge window's worker ends before the devices go.
    CancelMerge();
    // Deleting a child takes it off its parent's list, so the window does not delete it again.
    // This controller must therefore go before the window deletes its children. The body runs
    // before the members are destroyed, so the link still exists here.
    delete receiveConfig_;
}

std::string SystemController::SaveSystemFile() { return systemFile_->SaveSystemFile(true); }

sysfile::SystemLoadReport SystemController::LoadSystemText(const sysfile::SystemText& text)
{
    device::CheckMainThread(parts_.window.GetGuiExecutor(), "Sonvard3::LoadSystemWithProgress");
    // The lambda limits the pauses to the reading itself: they end as it returns, before the
    // report is checked and logged. An incomplete load is logged and its report still goes to the
    // caller.
    const sysfile::SystemLoadReport report = [&] {
        const WholeSystemChange change(parts_);
        return systemFile_->ReadSystem(text);
    }();
    if (!report.IsComplete())
        SV_LOG(base::LogWarning, "Sonvard3::LoadSystemWithProgress: ", report.Message());
    return report;
}

void SystemController::ClearSystem()
{
    const WholeSystemChange change(parts_);
    systemFile_->ClearSystem();
}

shell::SystemCommands SystemController::Commands()
{
    // opened_ is passed by address, so its contents outlast the short-lived command object and the
    // next one finds them.
    return shell::SystemCommands(*host_, shell::SystemFileKeys{parts_.fileKey, shell::IsDebugMode()}, &opened_);
}

void SystemController::ExportImportSystem(bool exportSystem)
{
    if (exportSystem)
        Commands().ExportSystem();
    else
        Commands().ImportSystem();
}

// The question comes first, so a cancel leaves the lock, the devices and opened_ untouched. The
// answer is handed on to the clearing, and opened_ is reset last, since the system it described
// has been cleared.
void SystemController::ClearSystemCB()
{
    const shell::ClearAnswer answer = host_->AskClearSystem();
    if (answer == shell::ClearAnswer::Cancel)
        return;
    Commands().NoticeSpeakerChanges(true);
    parts_.window.SetMouseLock(true);
    host_->ClearSystem(answer);
    parts_.window.SetMouseLock(false);
    opened_ = {};
}

void SystemController::LoadSystemSlot(int slot)
{
    Commands().LoadSystemSlot(slot, parts_.settings.SystemSlotNames, parts_.settings.autoUpdate != 0);
}

void SystemController::MergeDeviceLists(std::vector<device::DeviceInfo> planned, std::vector<device::DeviceInfo> real)
{
    // There is no unlock in this function: MergeFinished or the WhenClose callback set up in the
    // constructor releases the mouse. SendConfigToNetwork relies on the same pair.
    parts_.window.SetMouseLock(true);
    receiveConfig_->MergeVirtualSystem(*systemLink_, std::move(planned), std::move(real));
}

void SystemController::SendConfigToNetwork()
{
    parts_.window.SetMouseLock(true);
    receiveConfig_->MergeVirtualSystemWithNetwork(*systemLink_);
}

void SystemController::ReceiveConfigFromNetwork() { Commands().ReceiveConfigFromNetwork(); }

void SystemController::RebuildSystemByDevice(bool onlyVirtual)
{
    const designer::Sonvard3Test1::RefreshPause designerPause(parts_.designer.Designer());
    sysfile::RebuildGroupsFromDevices(*systemLink_, parts_.designer, onlyVirtual);
}

bool SystemController::AskStoreSystem() { return Commands().AskStoreSystem(); }

void SystemController::CancelMerge()
{
    // A merge that outlasts the bound is only logged, and the caller carries on.
    if (receiveConfig_ && !receiveConfig_->CancelAndWait(kMergeCancelBound))
        SV_LOG(base::LogWarning, "Sonvard3::EarlyClose: the merge did not end in time");
}

} // namespace app
