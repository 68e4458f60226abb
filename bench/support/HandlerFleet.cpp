/*
 * Runs a group of device handlers on one shared GUI queue, which must keep running for their state
 * changes to be seen.
 */
#include "HandlerFleet.h"

#include "device/DeviceConstants.h"

namespace benchsupport {

HandlerFleet::~HandlerFleet()
{
    for (auto& handler : handlers)
        handler->ChangeDeviceState(device::CDS_DISCONNECT, 0);
    app.gui.RunFor(200);
    handlers.clear();
}

void HandlerFleet::LiveTick()
{
    for (const auto& handler : handlers)
        handler->PopulateLiveData();
}

bool HandlerFleet::RunUntilAll(const std::function<bool(const device::CDeviceHandler&)>& done, int timeoutMs)
{
    return app.gui.RunUntil(
        [&] {
            // The first unfinished handler ends the check; with no handlers it holds at once.
            for (const auto& handler : handlers)
                if (!done(*handler))
                    return false;
            return true;
        },
        timeoutMs);
}

} // namespace benchsupport
