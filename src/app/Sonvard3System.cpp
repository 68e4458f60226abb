// The main window's commands on the system as a whole that reach the network: receiving the
// system from the devices, sending the planned system to them (the merge), the store question
// at closing, and their toolbar entries.

#include "app/Sonvard3.h"

#include "app/DesignerHost.h"
#include "app/MouseLock.h"
#include "app/ReceiveConfigC.h"
#include "app/WindowSystemCommands.h"
#include "base/Log.h"
#include "shell/DeviceSystemFileLink.h"
#include "shell/ToolbarDescription.h"
#include "sysfile/GroupRebuild.h"

namespace app {

namespace {
// A device's merge waits for the device at most a few seconds; the closing waits a little longer.
constexpr auto kMergeCancelBound = std::chrono::seconds(10);
} // namespace

void Sonvard3::MergeDeviceLists(std::vector<device::DeviceInfo> planned, std::vector<device::DeviceInfo> real)
{
    if (!receiveConfig_)
        return;
    SetMouseLock(true);
    receiveConfig_->MergeVirtualSystem(*systemLink_, std::move(planned), std::move(real));
}

void Sonvard3::SendConfigToNetwork()
{
    if (!receiveConfig_)
        return;
    SetMouseLock(true);
    receiveConfig_->MergeVirtualSystemWithNetwork(*systemLink_);
}

void Sonvard3::ReceiveConfigFromNetwork()
{
    if (systemCommandHost_)
        SystemCommands().ReceiveConfigFromNetwork();
}

void Sonvard3::RebuildSystemByDevice(bool onlyVirtual)
{
    if (systemLink_ && designerHost_)
        sysfile::RebuildGroupsFromDevices(*systemLink_, *designerHost_, onlyVirtual);
}

void Sonvard3::AskStoreSystem()
{
    if (systemCommandHost_)
        SystemCommands().AskStoreSystem();
}

void Sonvard3::cancelMerge()
{
    if (receiveConfig_ && !receiveConfig_->CancelAndWait(kMergeCancelBound))
        SV_LOG(base::LogWarning, "Sonvard3::EarlyClose: the merge did not end in time");
}

bool Sonvard3::IsMouseLocked() const { return mouseLock_ && mouseLock_->IsSet(); }

std::function<void()> Sonvard3::systemToolbarAction(int command)
{
    switch (command) {
    case shell::TB_IMPORTSYS:
        return [this] { ExportImportSystem(false); };
    case shell::TB_EXPORTSYS:
        return [this] { ExportImportSystem(true); };
    case shell::TB_RFN:
        return [this] { ReceiveConfigCB(); };
    case shell::TB_STN:
        return [this] { SendConfigCB(); };
    default:
        break;
    }
    if (command >= shell::TB_IMPORTSYS1 && command <= shell::TB_IMPORTSYS8)
        return [this, slot = command - shell::TB_IMPORTSYS1 + 1] { LoadSystemSlot(slot); };
    return {};
}

} // namespace app
