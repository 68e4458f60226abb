// The main window's network view and scan dialogs: forwards to its NetworkController, which
// exists from Init on.

#include "app/Sonvard3.h"

#include "app/NetworkController.h"
#include "app/UpdaterTools.h"
#include "comm/UdpDiscovery.h"
#include "shell/DeviceSystem.h"
#include "shell/ManufacturerIdentity.h"

namespace app {

void Sonvard3::InitNetworkView()
{
    // discovery_ and pool_ are dereferenced here, so both must exist before this runs. updater_
    // and devices_ are read through the captured this when a callback runs: they may still be null
    // now, and a callback that finds its object missing does nothing.
    network_ = std::make_unique<NetworkController>(NetworkController::Parts{
        *this, *discovery_, *pool_, executor_, jobQueue_, env_.prompter, settings_, env_.identity.ManufacturerId,
        env_.options.loopbackOnly, LiteVersion, [this](bool on) { SetMouseLock(on); },
        [this] { return deviceAdder(); }, &GetProgressView(),
        [this] {
            if (updater_)
                updater_->AskForUpdatesCB(settings_.InformUpdateRequired);
        },
        [this](const std::string& mac, const std::string& from, const std::string& to) {
            if (devices_)
                devices_->FollowMovedDevice(mac, from, to);
        }});
}

// Null until InitNetworkView has created the controller, so callers have to test the result.
tools::UDPDeviceListC* Sonvard3::NetworkView() const { return network_ ? network_->View() : nullptr; }

void Sonvard3::ShowNetworkView()
{
    if (network_)
        network_->ShowNetworkView();
}

void Sonvard3::ScanNetworkCB()
{
    if (network_)
        network_->ScanNetworkCB();
}

} // namespace app
