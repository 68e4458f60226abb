/*
 * Connects the network view, the scan dialogs and the creation of devices to the main window's
 * parts, mostly by filling service structs with callbacks. The constructor makes the shared
 * probes, address table and sleeper first and then starts the view, which stays until CloseView.
 * Scan dialogs live on the stack of the call that shows them and get their services from
 * scanServices. What a scan finds returns through the createDevices callback to
 * CreateRealDevicesCB, which starts the work on the job queue. Callbacks hold this or references
 * to the parts, so both must outlive the dialogs and the view.
 */
#include "app/NetworkController.h"

#include "app/Prompter.h"
#include "base/Log.h"
#include "comm/UdpDiscovery.h"
#include "device/GuiExecutor.h"
#include "netscan/AddressPlans.h"
#include "netscan/ConnectorTable.h"
#include "netscan/DeviceCreation.h"
#include "netscan/HostProbes.h"
#include "netscan/Sleeper.h"
#include "shell/MainSettings.h"
#include "shell/UserModes.h"
#include "tools/CreateRealDevicesDialogC.h"
#include "tools/EasyScanC.h"
#include "tools/ScanDialog2C.h"
#include "tools/UDPDeviceListC.h"

namespace app {

NetworkController::NetworkController(Parts parts) : parts_(std::move(parts))
{
    hostProbes_ = std::make_unique<netscan::SystemHostProbes>();
    addressTable_ = std::make_unique<netscan::SystemAddressTable>();
    sleeper_ = std::make_unique<netscan::SystemSleeper>();
    // The callback below captures this local reference by reference, which binds to the discovery
    // object itself, so it stays valid after the constructor returns.
    comm::UdpDiscovery& discovery = parts_.discovery;
    const bool lite = parts_.liteVersion;
    tools::NetworkViewServices services{*hostProbes_,
                                        *addressTable_,
                                        *sleeper_,
                                        [&discovery](const std::string& mac, int port) { discovery.SendNotify(mac, port); },
                                        parts_.manufacturerId,
                                        [] { return shell::IsManufacturerMode(); },
                                        [lite] { return lite; },
                                        parts_.loopbackOnly};
    services.discovery = &discovery;
    services.isManufacturerDebugMode = [] { return shell::IsManufacturerDebugMode(); };
    services.progress = parts_.progress;
    services.deviceMoved = parts_.followDevice;
    // In an automatic run nobody can answer a dialog: messages go to the prompter, and every
    // question counts as declined without a box being shown.
    if (parts_.prompter.IsAutomatic()) {
        const Prompter* prompter = &parts_.prompter;
        services.prompts.message = [prompter](QWidget* parent, tools::IpChangePrompts::Icon, const QString&,
                                              const QString& text) { prompter->Information(parent, text); };
        services.prompts.okCancel = [](QWidget*, const QString&, const QString&) { return false; };
        services.prompts.yesNo = [](QWidget*, const QString&, const QString&) { return false; };
        services.prompts.run = [](QDialog&) { return false; };
    }
    networkView_ = std::make_unique<tools::UDPDeviceListC>(std::move(services), &parts_.window);
    // The view has a parent, so this flag is what keeps it a window of its own instead of an area
    // inside the main window.
    networkView_->setWindowFlag(Qt::Window);
    const comm::DiscoveryPorts ports = discovery.GetPorts();
    networkView_->Execute(ports.first, ports.second);

    creationProgress_ = std::make_unique<tools::CreateRealDevicesDialogC>(parts_.setMouseLock, &parts_.window);
}

// Defaulted here because the header only forward-declares the types the unique_ptr members delete.
// Members go in reverse order: creation_, its progress dialog and the view are destroyed before
// the sleeper, table and probes they were given.
NetworkController::~NetworkController() = default;

void NetworkController::ShowNetworkView()
{
    if (networkView_)
        networkView_->OpenView();
}

void NetworkController::EarlyClose()
{
    if (networkView_)
        networkView_->EarlyClose(true);
}

// Leaves networkView_ null, which is why the other methods and the scan callbacks test it before
// use.
void NetworkController::CloseView() { networkView_.reset(); }

tools::ScanDialogServices NetworkController::scanServices()
{
    tools::ScanDialogServices services{{parts_.pool, parts_.executor, parts_.jobQueue, *sleeper_}, *addressTable_};
    comm::UdpDiscovery& discovery = parts_.discovery;
    services.acceptedPingList = [&discovery] {
        std::vector<comm::PingListEntry> entries;
        discovery.GetPingList(entries, true);
        return entries;
    };
    services.openNetworkView = [this] { ShowNetworkView(); };
    // Asked when the dialog needs it, not now; once the view is closed the count is 0.
    services.invalidAddressCount = [this] { return networkView_ ? networkView_->InvalidAddressCount() : 0; };
    services.createDevices = [this](netscan::ScanResults results) { CreateRealDevicesCB(std::move(results)); };
    services.isManufacturerMode = [] { return shell::IsManufacturerMode(); };
    // Without an adder, every found device counts as one that can be added; CreateRealDevicesCB
    // then logs a warning and creates nothing.
    services.canAdd = [this](const device::DeviceInfo& info) {
        const netscan::PhysicalDeviceAdder* adder = parts_.deviceAdder();
        return !adder || adder->CanAddFound(info);
    };
    services.config.manufacturerId = parts_.manufacturerId;
    // Read once for each dialog, unlike the manufacturer mode above, which is asked anew at each
    // call.
    services.config.debugMode = shell::IsDebugMode();
    services.config.loopbackOnly = parts_.loopbackOnly;
    if (parts_.prompter.IsAutomatic()) {
        const Prompter* prompter = &parts_.prompter;
        services.prompts.message = [prompter](QWidget* parent, const QString& text) {
            prompter->Information(parent, text);
        };
        services.prompts.okCancel = [](QWidget*, const QString&, const QString&) { return false; };
    }
    return services;
}

void NetworkController::ScanNetworkCB()
{
    if (parts_.liteVersion) {
        // Only the result 1 marks an address as foreign; with the view closed no address is.
        tools::EasyScanC dialog(
            scanServices(),
            [this](const std::string& ip) { return networkView_ && networkView_->IsForeignDevice(ip) == 1; },
            &parts_.window);
        dialog.Execute();
        return;
    }
    shell::MainSettings& settings = parts_.settings;
    tools::ScanDialogServices services = scanServices();
    // Proposed from the very list the dialog counts as found by discovery.
    services.proposeRange = [&settings, loopbackOnly = parts_.loopbackOnly](const auto& found) {
        return netscan::ProposedScanRange({settings.scanFrom, settings.scanTo}, loopbackOnly,
                                          tools::SenderAddresses(found));
    };
    tools::ScanDialog2C dialog(std::move(services), &parts_.window);
    dialog.SetRange(settings.scanFrom, settings.scanTo);
    dialog.Execute();
    // A range the dialog proposed from what discovery knew then is proposed anew the next time,
    // from what it knows then; only the user's own choice is kept.
    if (dialog.RangeChosen()) {
        settings.scanFrom = dialog.FromIp();
        settings.scanTo = dialog.ToIp();
    }
    SV_LOG(base::LogDebug, "Sonvard3::ScanNetworkCB: DOne");
}

void NetworkController::ScanAddresses(const std::vector<std::string>& addresses)
{
    tools::ScanDialog2C dialog(scanServices(), &parts_.window);
    // Uses the plain services: no range is proposed, and the range kept in the settings stays
    // untouched.
    dialog.Do(addresses);
}

void NetworkController::CreateRealDevicesCB(netscan::ScanResults results)
{
    netscan::PhysicalDeviceAdder* adder = parts_.deviceAdder();
    if (!adder) {
        SV_LOG(base::LogWarning, "Sonvard3::CreateRealDevicesCB: no device map");
        return;
    }
    // Made at the first call that has an adder and reused from then on; a later call's adder is
    // only tested for null, so it has to be the same object.
    if (!creation_)
        creation_ = std::make_unique<netscan::DeviceCreation>(*adder, *creationProgress_, parts_.executor, *sleeper_);
    // Read from the settings at every start, so a changed setting counts from the next creation
    // on.
    netscan::CreationOptions options;
    options.informSameName = parts_.settings.InformDevicesSameName;
    options.informUpdate = parts_.settings.InformUpdateRequired;
    creation_->Start(std::move(results), options, parts_.jobQueue, parts_.askForUpdates);
}

} // namespace app
