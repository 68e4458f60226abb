/*
 * Filters the map's keys by asking each handler; a key whose handler is gone is left out.
 */
#include "shell/HandlerMap.h"

#include "device/CDeviceHandler.h"

namespace shell {

std::vector<int> HandlerMap::PhysicalKeys() const
{
    std::vector<int> physical;
    for (int key : keys())
        if (device::CDeviceHandler* handler = find(key); handler && handler->IsPhysical())
            physical.push_back(key);
    return physical;
}

} // namespace shell
