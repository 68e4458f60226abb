// The main window's updater and firmware device list: made in Init, reached through the Tools
// menu, the device tiles and the question after a scan.

#include "app/Sonvard3.h"

#include "app/DeviceListTools.h"
#include "app/LibraryTools.h"
#include "app/NetworkController.h"
#include "app/UpdaterTools.h"
#include "comm/UdpDiscovery.h"
#include "shell/DeviceSystem.h"
#include "shell/MainMenus.h"
#include "shell/ManufacturerIdentity.h"
#include "shell/UserModes.h"

namespace app {

// Needs the library tools, the pool, the progress display and, for the device list, a discovery
// object by the time it is used. The callbacks read modes, settings and devices at each call, so
// later changes are seen.
void Sonvard3::InitFirmwareTools()
{
    // Gives null while there is no device system; whoever uses the result has to test it.
    const auto devices = [this] { return HasDevices() ? &Devices() : nullptr; };
    // Can be used from a background job as well, since SetMouseLock moves itself to the window's
    // thread.
    const auto mouseLock = [this](bool on) { SetMouseLock(on); };
    updater_ = std::make_unique<UpdaterTools>(UpdaterTools::Context{
        *this, env_.prompter, executor_, hub_, *pool_, jobQueue_, *progress_, libraries_->Overview(),
        env_.identity.keys.AesKey(), env_.identity.ManufacturerId,
        [] { return shell::GetLoginObject() != nullptr && shell::IsDebugMode(); },
        [] { return shell::IsManufacturerMode(); }, mouseLock, devices});
    deviceList_ = std::make_unique<DeviceListTools>(DeviceListTools::Context{
        *this, env_.prompter, executor_, *pool_, jobQueue_, *progress_,
        [this] {
            // The entries that can still be read; the count is taken without the list's lock.
            std::vector<comm::PingListEntry> entries;
            // With a count of 5 and one entry that can no longer be read, four are returned. An
            // entry that arrives after the count is taken shows up at the next call.
            const int count = discovery_->GetPingCount();
            for (int k = 0; k < count; ++k)
                if (comm::PingListEntry entry; discovery_->GetPingEntry(k, entry))
                    entries.push_back(std::move(entry));
            return entries;
        },
        [this](const std::vector<int>& address, const std::string& mac, int port) {
            return discovery_->SendChangeIP(address, mac, port);
        },
        env_.identity.keys.AesKey(),
        env_.identity.ManufacturerId, [this] { return settings_.IpChangeAddress; },
        [this] { return ClearFirmware(); }, mouseLock, devices, [this](std::vector<std::string> addresses) {
            // The network controller is tested when the scan is asked for, not when the tools are
            // made; without it the request is dropped.
            if (network_)
                network_->ScanAddresses(addresses);
        }});
    // Added last, because both commands use their tool without a test and must not run before it
    // exists.
    commands_.Add(shell::MenuCommand::Updater, [this] { updater_->ShowUpdateDlg(); });
    commands_.Add(shell::MenuCommand::FirmwareDeviceList, [this] { deviceList_->ShowDeviceList(); });
}

void Sonvard3::UpdateSingleFirmwareCB(int devid)
{
    // A request that comes before InitFirmwareTools does nothing.
    if (deviceList_)
        deviceList_->UpdateSingleFirmwareCB(devid);
}

} // namespace app
