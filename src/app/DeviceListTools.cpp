/*
 * Connects the device list window to discovery, address changes and firmware updates. Button
 * handlers run on the GUI thread, copy what they need out of the table, and give update work to
 * the job queue. The running update reports back through the view methods, which use onGui for
 * whatever touches rows, the progress display or message boxes. Devices are looked up by id each
 * time they are needed, because one can disappear while a dialog is open or a job is running.
 */
#include "app/DeviceListTools.h"

#include "app/DeviceListC.h"
#include "app/FirmwareFiles.h"
#include "app/MainProgress.h"
#include "app/Prompter.h"
#include "app/Tr.h"
#include "base/Log.h"
#include "comm/JobQueue.h"
#include "device/CDeviceHandler.h"
#include "device/DeviceConstants.h"
#include "device/GuiExecutor.h"
#include "device/ProgressView.h"
#include "firmware/ComFirmwareLink.h"
#include "model/StringHelpers.h"
#include "shell/DeviceSystem.h"

namespace app {

namespace {
constexpr const char* kAutoIpStart = "192.168.10.10";

// Turns the parser's vector into a fixed array of four, so later code need not check the length.
// Text that does not parse gives nullopt, which the callers take as a reason to stop without
// sending.
std::optional<std::array<int, 4>> ParseAddress(const std::string& text)
{
    std::vector<int> numbers;
    if (!model::ParseIPv4(text, numbers))
        return std::nullopt;
    return std::array<int, 4>{numbers[0], numbers[1], numbers[2], numbers[3]};
}
} // namespace

// Members are initialised in declaration order, and later ones use earlier ones: the address
// dialog and the file helper need window_, and window_ needs context_. The run receives this
// object twice, once as its view and once as its host.
DeviceListTools::DeviceListTools(Context context)
    : context_(std::move(context)), window_(new DeviceListC(&context_.window)), address_(new IpChangeC(window_)),
      files_(std::make_unique<FirmwareFiles>(window_, context_.prompter, context_.aesKey)),
      run_(std::make_unique<firmware::DeviceListRun>(*this, *this))
{
    window_->setWindowFlag(Qt::Window);
    // The initialiser is positional and all five members have the same type, so a wrong order
    // would compile and swap buttons. It must follow Actions: tryConnect, update, refresh, autoIp,
    // changeIp.
    window_->SetActions({[this] { TryConnectCB(); }, [this] { UpdateFirmwareCB(); }, [this] { FillFwUpdateDeviceList(); },
                         [this] { AutoIpCB(); }, [this] { ChangeIpCB(); }});
}

// The QPointer turns null if the parent window has already deleted the list, and deleting null
// does nothing. The address dialog is a child of the list and goes with it.
DeviceListTools::~DeviceListTools() { delete window_.data(); }

DeviceListC& DeviceListTools::Window() { return *window_; }

IpChangeC& DeviceListTools::AddressDialog() { return *address_; }

void DeviceListTools::onGui(std::function<void()> call) { context_.gui.RunOnGuiThread(std::move(call)); }

void DeviceListTools::ShowDeviceList()
{
    FillFwUpdateDeviceList();
    window_->show();
    window_->raise();
}

void DeviceListTools::FillFwUpdateDeviceList()
{
    shell::DeviceSystem* devices = context_.devices();
    // Without a device system the lambda answers false, so each row shows "----" instead of "in
    // use".
    window_->Fill(context_.pingList(), [devices](const std::string& ip) { return devices && devices->IsIpInUse(ip, true); });
}

void DeviceListTools::TryConnectCB()
{
    std::vector<std::string> addresses;
    for (const DeviceListC::Row& row : window_->Rows())
        if (row.marked)
            addresses.push_back(row.ip);
    if (addresses.empty()) {
        context_.prompter.Information(window_, T("Noting selected. Please select minimum one device"));
        return;
    }
    // The function and the addresses are captured by copy, so the posted call needs neither this
    // object nor the table rows.
    context_.gui.Post(0, [connect = context_.connectAddresses, addresses] { connect(addresses); });
    window_->done(1);
}

void DeviceListTools::sendChangeIp(const std::array<int, 4>& address, const std::string& mac, int port)
{
    // A failure is only logged, so in AutoIpCB the remaining devices still get their turn.
    if (context_.sendChangeIp({address.begin(), address.end()}, mac, port) != 0)
        SV_LOG(base::LogWarning, "Sonvard3::SendChangeIP: nothing sent for MAC ", mac, " port ", port);
}

void DeviceListTools::AutoIpCB()
{
    std::string text = kAutoIpStart;
    if (!address_->Ask(text))
        return;
    const auto start = ParseAddress(text);
    if (!start)
        return;
    std::vector<DeviceListC::Row> marked;
    // Rows are collected in table order, which decides who gets which address: the first marked
    // row takes the first one computed.
    for (const DeviceListC::Row& row : window_->Rows())
        if (row.marked)
            marked.push_back(row);
    // All addresses are worked out before the first is sent. If the range is too short, no device
    // is changed, rather than some of them.
    const auto addresses = firmware::AutoIpAddresses(*start, int(marked.size()));
    if (!addresses) {
        SV_LOG(base::LogWarning, "Sonvard3::AutoIpCB: the addresses pass the end of the range, nothing sent");
        context_.prompter.Exclamation(window_, T("The marked devices do not fit into the address range."));
        return;
    }
    for (size_t i = 0; i < marked.size(); ++i)
        sendChangeIp((*addresses)[i], marked[i].mac, marked[i].port);
}

void DeviceListTools::ChangeIpCB()
{
    const int current = window_->CurrentRow();
    if (current < 0)
        return;
    // The row is copied before the dialog opens, so the MAC and port used afterwards belong to the
    // device that was current at the double click.
    const DeviceListC::Row row = window_->Rows()[size_t(current)];
    std::string text = row.ip.empty() ? context_.defaultAddress() : row.ip;
    if (!address_->Ask(text))
        return;
    if (const auto address = ParseAddress(text))
        sendChangeIp(*address, row.mac, row.port);
}

void DeviceListTools::UpdateFirmwareCB()
{
    SV_LOG(base::LogDebug, "Sonvard3::UpdateFirmwareCB: START");
    window_->ResetProgress();
    firmware::FirmwareImage image;
    // A failed load does not stop here: the flag travels with the job, and the run is started with
    // it either way.
    const bool loaded = files_->LoadFirmwareConfig(image) == 0;
    // Set after the load, so the configured manufacturer id is the one that counts.
    image.Kennung = context_.manufacturerId;
    std::vector<firmware::MarkedRow> rows;
    for (const DeviceListC::Row& row : window_->Rows())
        if (row.marked)
            rows.push_back({row.index, row.ip});
    // The job gets its own copy of the image and the marked rows, because widgets may not be read
    // from the worker thread. Marks changed after this point do not affect the running update.
    context_.jobs.Do([this, loaded, image = std::move(image), rows = std::move(rows)] {
        run_->UpdateFirmwareGuiThread(loaded, image, rows);
    });
    SV_LOG(base::LogDebug, "Sonvard3::UpdateFirmwareCB: DONE");
}

void DeviceListTools::UpdateSingleFirmwareCB(int devid)
{
    firmware::FirmwareImage image;
    // Loading comes before the disconnect below, so a failed load leaves the device's connection
    // untouched.
    if (files_->LoadFirmwareConfig(image) != 0)
        return;
    image.Kennung = context_.manufacturerId;
    shell::DeviceSystem* devices = context_.devices();
    device::CDeviceHandler* handler = devices ? devices->FindDeviceHandler(devid) : nullptr;
    if (!handler)
        return;
    // Let go for its flash, connected or on its way back after a loss, it loses its retries.
    handler->ChangeDeviceState(device::CDS_DISCONNECT, 0);
    // Only the address text and the id go into the job, not the handler pointer, since the handler
    // could be gone before the flash ends.
    const std::string ip = handler->GetConnection().GetAddress();
    context_.jobs.PostWork([this, ip, devid, image = std::move(image)] {
        // The device restarts with its new firmware, or was let go for nothing: it is taken up again.
        // One left partly written waits for the user.
        const bool takenUp = run_->UpdateSingleFirmwareGuiThread(ip, image).TakenUpAgain();
        // The handler is searched for again on the GUI thread. If the device was removed
        // meanwhile, nothing is done; otherwise it either waits for the device's return or stays
        // disconnected, depending on the result of the run.
        onGui([devices = context_.devices, devid, takenUp] {
            shell::DeviceSystem* map = devices();
            device::CDeviceHandler* handler = map ? map->FindDeviceHandler(devid) : nullptr;
            if (handler && takenUp)
                map->AwaitReturn(devid);
            else if (handler)
                handler->StayDisconnected();
        });
    });
}

// DeviceListView and host -------------------------------------------------------------------------

void DeviceListTools::RowProgress(int row, int state, int total)
{
    // The QPointer copy is tested when the call runs, not when it is queued, because the window
    // can be deleted in between.
    onGui([this, window = window_, row, state, total] {
        if (!window)
            return;
        if (!window->GuiFwProgress(state, total, row)) {
            SV_LOG(base::LogWarning, "Sonvard3::GuiFwProgress: Error no progressctrl idx=", row);
            return;
        }
        // Only steps move the main progress display. The closing reports, zero or negative,
        // concern the row alone.
        if (state > 0) {
            context_.progress.SetText("....");
            StepRound(context_.progress);
        }
    });
}

void DeviceListTools::SetMouseLock(bool on) { context_.setMouseLock(on); }

void DeviceListTools::StartProgress(int total, const std::string& text)
{
    // The text is captured untranslated and passed through T inside the GUI call, as in
    // StepProgress and Message.
    onGui([this, total, text] { OpenProgress(context_.progress, total, T(text).toStdString()); });
}

void DeviceListTools::StepProgress(const std::string& text)
{
    onGui([this, text] {
        context_.progress.SetText(T(text).toStdString());
        StepRound(context_.progress);
    });
}

void DeviceListTools::EndProgress()
{
    onGui([this] { context_.progress.Close(); });
}

// The box waits for the user on the GUI thread; the job that reports does not wait for the box.
void DeviceListTools::Message(const std::string& text)
{
    onGui([this, text] { context_.prompter.Information(&context_.window, T(text)); });
}

std::unique_ptr<firmware::FwUpdateBase> DeviceListTools::MakeEngine()
{
    auto engine = firmware::MakeComEngine(context_.pool, context_.gui, context_.timings);
    // The option is asked for each time an engine is made, so a changed setting applies from the
    // next engine on.
    engine->SetEraseBoth(context_.clearFirmware());
    return engine;
}

bool DeviceListTools::Pause(int ms) { return context_.jobs.Pause(ms); }

} // namespace app
