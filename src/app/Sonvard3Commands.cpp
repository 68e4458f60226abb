// The main window's commands on all devices (reconnect, disconnect, remove all), the daisy-chain
// test, and the commands on one device (type change, planned devices, chain direction).

#include "app/Sonvard3.h"

#include "app/ChangeDevTypeDlg.h"
#include "app/DeviceTreeChains.h"
#include "app/Prompter.h"
#include "app/Tr.h"
#include "base/Log.h"
#include "device/CDeviceHandler.h"
#include "shell/AllDeviceJobs.h"
#include "shell/DeviceSystem.h"
#include "shell/DeviceTypeChoice.h"
#include "shell/HandlerMapDaisyChain.h"
#include "widgets/BoxTitle.h"

#include <QMessageBox>
#include <QPointer>
#include <QTreeWidget>

#include <cstdlib>

namespace app {

// The window as the background jobs see it: every call is safe from the job thread.
class WindowJobView final : public shell::AllDeviceView, public shell::DaisyChainView {
public:
    // The view keeps references only, so the window, its file services and both flags must outlive
    // it. Each job gets its own view from jobView and drops it when the job function returns.
    WindowJobView(Sonvard3& window, device::DeviceFileServices& progress, std::atomic<bool>& guiUpdates,
                  std::atomic<bool>& progressBusy, std::function<void(const std::vector<shell::ChainMove>&)> applyChains)
        : window_(window)
        , progress_(progress)
        , guiUpdates_(guiUpdates)
        , progressBusy_(progressBusy)
        , applyChains_(std::move(applyChains))
    {
    }
    // May be called straight from the job thread, because Sonvard3::SetMouseLock posts itself to
    // the window's thread when needed.
    void SetMouseLock(bool on) override { window_.SetMouseLock(on); }
    void StartProgress(int total, const char* text) override
    {
        progress_.StartProgress(total, text);
        // The flag goes up after the progress display has started and comes down before it ends,
        // so it is set only while the display is open.
        progressBusy_ = true;
    }
    void EndProgress() override
    {
        progressBusy_ = false;
        progress_.EndProgress();
    }
    void SetGuiUpdatesEnabled(bool on) override { guiUpdates_ = on; }
    void RemoveDevice(int devid) override
    {
        if (window_.HasDevices())
            window_.Devices().GUI_RemoveDevice(devid, 1);
    }
    void ApplyChains(const std::vector<shell::ChainMove>& moves) override { applyChains_(moves); }

private:
    Sonvard3& window_;
    device::DeviceFileServices& progress_;
    // Atomic, because a job writes these flags from its own thread while the window keeps using
    // them.
    std::atomic<bool>& guiUpdates_;
    std::atomic<bool>& progressBusy_;
    std::function<void(const std::vector<shell::ChainMove>&)> applyChains_;
};

// Both callbacks ask the device system at each call instead of copying its list, so a long job
// sees devices come and go. Without a device system the map is empty and every lookup gives null.
shell::HandlerMap Sonvard3::handlerMap()
{
    return {[this] { return HasDevices() ? Devices().GetDeviceIds() : std::vector<int>{}; },
            [this](int devid) { return HasDevices() ? Devices().FindDeviceHandler(devid) : nullptr; }};
}

std::unique_ptr<WindowJobView> Sonvard3::jobView()
{
    QPointer<Sonvard3> window(this);
    // Chain moves change the device tree, a widget, so they are queued to the window's thread. The
    // moves are captured by value because the job's vector may be gone when the queued call runs,
    // and the guarded pointer turns the call into nothing if the window was destroyed.
    return std::make_unique<WindowJobView>(*this, *fileServices_, guiUpdatesEnabled_, progressBusy_,
                                           [this, window](const std::vector<shell::ChainMove>& moves) {
                                               QMetaObject::invokeMethod(
                                                   this,
                                                   [this, window, moves] {
                                                       if (window)
                                                           DeviceTreeChains(*deviceTree_).ApplyChains(moves);
                                                   },
                                                   Qt::QueuedConnection);
                                           });
}

// Only a clear Yes counts. Since automatic runs get No, RemoveAllCB and DaisyChainTestCB stop at
// their question there and queue no job.
bool Sonvard3::askYesNo(const QString& text)
{
    if (env_.prompter.IsAutomatic()) { // automatic runs answer No, and show the question
        env_.prompter.Information(this, text);
        return false;
    }
    return QMessageBox::question(this, widgets::BoxTitle(this), text, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

// False disconnects all devices, true reconnects them. The lock is set before the job is queued,
// so no second command can be clicked while the job waits for its turn.
void Sonvard3::ReconnectAllCB(bool reconnect)
{
    SetMouseLock(true);
    jobQueue_.Do([this, reconnect] { ReconnectAllThread(reconnect); });
}

void Sonvard3::ReconnectAllThread(bool reconnect)
{
    // Made inside the job, so the view lives exactly as long as the work that uses it.
    auto view = jobView();
    shell::ReconnectAllThread(handlerMap(), *view, reconnect);
}

void Sonvard3::RemoveAllCB()
{
    if (!askYesNo(T("Remove All Devices ?")))
        return;
    // Devices with changed speakers are collected and shown before the removal is queued, because
    // afterwards there is no handler left to ask. Only the physical devices of the map are
    // checked.
    std::vector<int> changed;
    for (int devid : handlerMap().PhysicalKeys())
        if (Devices().HasSpeakerChanges(devid))
            changed.push_back(devid);
    if (!changed.empty())
        ShowDeviceSpeakerChanged(changed);
    SetMouseLock(true);
    jobQueue_.Do([this] { RemoveAllThread(); });
}

void Sonvard3::RemoveAllThread()
{
    auto view = jobView();
    // The closing of the program cuts the pauses short.
    shell::RemoveAllThread(handlerMap(), *view, [this](int ms) { jobQueue_.Pause(ms); });
}

void Sonvard3::DaisyChainTestCB()
{
    if (!askYesNo(T("While this test is running, devices are muted. Are you sure you want to proceed ?")))
        return;
    SetMouseLock(true);
    jobQueue_.Do([this] { StartDaisyChainThread(); });
}

// Runs the whole test on the calling thread. A caller may pass its own wait function; with an
// empty one, as DaisyChainTestCB leaves it, the waits go through the job queue.
void Sonvard3::StartDaisyChainThread(const std::function<void(int)>& sleep)
{
    // DaisyChainTestCB has set the lock already; setting it again covers a direct call of this
    // method.
    SetMouseLock(true);
    shell::HandlerMapDaisyChain devices(handlerMap());
    auto view = jobView();
    shell::DaisyChainTiming timing;
    timing.sleep = sleep;
    if (!timing.sleep)
        timing.sleep = [this](int ms) { jobQueue_.Pause(ms); }; // cut short when the program closes
    timing.random = [] { return std::rand(); };
    shell::RunDaisyChainTest(devices, *view, timing);
    // From the job thread this is queued behind the calls the test has posted before, so chain
    // moves are applied before the mouse is free again.
    SetMouseLock(false);
}

// The helper is made for this one call and works on the window's tree, so the tree itself holds
// the state that lasts between calls.
void Sonvard3::InvertChainDirection(int devid) { DeviceTreeChains(*deviceTree_).InvertChainDirection(devid); }

bool Sonvard3::IsDeviceNodeChecked(int devid) const { return DeviceTreeChains(*deviceTree_).IsDeviceNodeChecked(devid); }

void Sonvard3::SetDeviceTypeCB(int devid)
{
    ChangeDevTypeDlg dialog(this);
    device::CDeviceHandler* handler = HasDevices() ? Devices().FindDeviceHandler(devid) : nullptr;
    if (!handler) {
        SV_LOG(base::LogWarning, "Sonvard3::SetDeviceTypeCB: ERROR device not found ", devid, "\n");
        return;
    }
    // Device data and product list are copied once. The dialog's rows and the later lookup of the
    // chosen name must use the same product list, otherwise the selected index could point to
    // another product.
    const device::DeviceInfo info = handler->GetDeviceInfo();
    const shell::PRODUCTNAMES products = catalog_.Products();
    dialog.Fill(shell::DeviceTypeRows(products, info.DevName, [this](int type) { return catalog_.GetNameById(type); }),
                QString::fromStdString(info.DevName), info.Type, QString::fromStdString(info.Name));
    // The value 1 is QDialog::Accepted. A negative index means that no row is selected, and then
    // the device stays as it is.
    if (dialog.exec() != 1 || dialog.SelectedIndex() < 0)
        return;
    const int index = dialog.SelectedIndex();
    const std::string name = shell::ChosenTypeName(products, index);
    if (!name.empty())
        handler->SetDeviceTypeName(name);
    else
        SV_LOG(base::LogWarning, "Sonvard3::SetDeviceTypeCB: ERROR indexno ", index, "\n");
    const QString hint = T("please remove device from DeviceList and rescan network");
    SetStatusText(hint, 7000, 0x00FF00);
    env_.prompter.Information(this, hint);
}

// Called by the entries of AddDeviceMenu. Only type and type name are filled in; the other fields
// keep the defaults of DeviceInfo, as no real device has reported them.
void Sonvard3::AddVirtualDeviceCB(int type, const std::string& typeName)
{
    if (!HasDevices())
        return;
    device::DeviceInfo info;
    info.Type = type;
    info.DevName = typeName;
    Devices().GUI_AddDevice(info, true);
}

} // namespace app
