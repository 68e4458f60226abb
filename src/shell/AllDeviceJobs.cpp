/*
 * Runs one command over all devices, with the mouse locked and progress shown around the loop.
 * Both jobs work on a list of keys taken before the loop, so changes to the handler map do not
 * disturb the iteration. Each lock or switch set at the start is released at the end.
 */
#include "shell/AllDeviceJobs.h"

#include "base/Log.h"
#include "device/CDeviceHandler.h"
#include "device/DeviceConstants.h"
#include "shell/Translation.h"

namespace shell {

void ReconnectAllThread(const HandlerMap& map, AllDeviceView& view, bool reconnect)
{
    view.SetMouseLock(true);
    const std::vector<int> keys = map.keys();
    view.StartProgress(static_cast<int>(keys.size()), reconnect ? "Reconnecting All" : "Disconnecting All");
    SV_LOG(base::LogDebug, "Sonvard3::ReconnectAllThread: COWORK START ");
    const int request = reconnect ? device::CDS_RECONNECT : device::CDS_DISCONNECT;
    // A key whose handler is no longer found is skipped.
    for (int key : keys)
        if (device::CDeviceHandler* handler = map.find(key))
            handler->RequestDeviceState(request, 0);
    SV_LOG(base::LogDebug, "Sonvard3::ReconnectAllThread: COWORK DONE ");
    view.EndProgress();
    view.SetMouseLock(false);
}

void RemoveAllThread(const HandlerMap& map, AllDeviceView& view, const std::function<void(int ms)>& sleep, int waitMs)
{
    view.SetMouseLock(true);
    view.SetGuiUpdatesEnabled(false);
    const std::vector<int> physical = map.PhysicalKeys();
    // Decided once, before devices are removed, so that EndProgress runs exactly when
    // StartProgress did.
    const bool progress = physical.size() > 1;
    if (progress)
        view.StartProgress(static_cast<int>(map.keys().size()), Translate("Removing All").c_str());
    SV_LOG(base::LogDebug, "Sonvard3::ReconnectAllThread: COWORK START ");
    for (int key : physical)
        view.RemoveDevice(key);
    SV_LOG(base::LogDebug, "Sonvard3::ReconnectAllThread: COWORK DONE ");
    // The wait comes before the release, so the mouse stays locked and GUI updates stay off
    // through it.
    sleep(waitMs);
    if (progress)
        view.EndProgress();
    view.SetMouseLock(false);
    view.SetGuiUpdatesEnabled(true);
}

} // namespace shell
