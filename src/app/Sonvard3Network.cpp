// The main window's network view, its scan dialogs and the creation of the devices they found.

#include "app/Sonvard3.h"

#include "app/Prompter.h"
#include "base/Log.h"
#include "comm/UdpDiscovery.h"
#include "netscan/ConnectorTable.h"
#include "netscan/DeviceCreation.h"
#include "netscan/HostProbes.h"
#include "netscan/Sleeper.h"
#include "shell/DeviceSystem.h"
#include "shell/ManufacturerIdentity.h"
#include "shell/UserModes.h"
#include "tools/CreateRealDevicesDialogC.h"
#include "tools/EasyScanC.h"
#include "tools/ScanDialog2C.h"
#include "tools/UDPDeviceListC.h"

namespace app {

void Sonvard3::InitNetworkView()
{
    hostProbes_ = std::make_unique<netscan::SystemHostProbes>();
    addressTable_ = std::make_unique<netscan::SystemAddressTable>();
    sleeper_ = std::make_unique<netscan::SystemSleeper>();
    tools::NetworkViewServices services{*hostProbes_, *addressTable_, *sleeper_,
                                        [this](const std::string& mac, int port) { discovery_->SendNotify(mac, port); },
                                        env_.identity.ManufacturerId,
                                        [] { return shell::IsManufacturerMode(); },
                                        [this] { return LiteVersion; },
                                        env_.options.loopbackOnly};
    services.discovery = discovery_.get();
    networkView_ = std::make_unique<tools::UDPDeviceListC>(std::move(services), this);
    networkView_->setWindowFlag(Qt::Window);
    const comm::DiscoveryPorts ports = discovery_->GetPorts();
    networkView_->Execute(ports.first, ports.second);

    creationGui_ = std::make_unique<tools::QtGuiThread>();
    creationProgress_ = std::make_unique<tools::CreateRealDevicesDialogC>([this](bool on) { SetMouseLock(on); }, this);
}

void Sonvard3::ShowNetworkView()
{
    if (networkView_)
        networkView_->OpenView();
}

tools::ScanDialogServices Sonvard3::scanServices()
{
    tools::ScanDialogServices services{{*pool_, executor_, jobQueue_, *sleeper_}, *addressTable_};
    services.acceptedPingList = [this] {
        std::vector<comm::PingListEntry> entries;
        discovery_->GetPingList(entries, true);
        return entries;
    };
    services.openNetworkView = [this] { ShowNetworkView(); };
    services.createDevices = [this](netscan::ScanResults results) { CreateRealDevicesCB(std::move(results)); };
    services.isManufacturerMode = [] { return shell::IsManufacturerMode(); };
    services.canAdd = [this](const device::DeviceInfo& info) { return devices_->CanAddFound(info); };
    services.config.manufacturerId = env_.identity.ManufacturerId;
    services.config.debugMode = shell::IsDebugMode();
    services.config.loopbackOnly = env_.options.loopbackOnly;
    if (env_.prompter.IsAutomatic()) {
        const Prompter* prompter = &env_.prompter;
        services.prompts.message = [prompter](QWidget* parent, const QString& text) {
            prompter->Information(parent, text);
        };
        services.prompts.okCancel = [](QWidget*, const QString&, const QString&) { return false; };
    }
    return services;
}

void Sonvard3::ScanNetworkCB()
{
    if (LiteVersion) {
        tools::EasyScanC dialog(
            scanServices(),
            [this](const std::string& ip) { return networkView_ && networkView_->IsForeignDevice(ip) == 1; }, this);
        dialog.Execute();
        return;
    }
    tools::ScanDialog2C dialog(scanServices(), this);
    dialog.Execute();
    SV_LOG(base::LogDebug, "Sonvard3::ScanNetworkCB: DOne");
}

void Sonvard3::CreateRealDevicesCB(netscan::ScanResults results)
{
    netscan::PhysicalDeviceAdder* adder = deviceAdder();
    if (!adder) {
        SV_LOG(base::LogWarning, "Sonvard3::CreateRealDevicesCB: no device map");
        return;
    }
    if (!creation_)
        creation_ = std::make_unique<netscan::DeviceCreation>(*adder, *creationProgress_, *creationGui_, *sleeper_);
    netscan::CreationOptions options;
    options.informSameName = settings_.InformDevicesSameName;
    options.informUpdate = settings_.InformUpdateRequired;
    creation_->Start(std::move(results), options, jobQueue_, {});
}

} // namespace app
