#pragma once

// The main window's handler map as its background commands reach it: every device key in map
// order and the handler of a key. Called on a job thread; the main window keeps the map
// unchanged while the command's mouse lock is set.

#include <functional>
#include <vector>

namespace device {
class CDeviceHandler;
}

namespace shell {

struct HandlerMap {
    std::function<std::vector<int>()> keys;
    std::function<device::CDeviceHandler*(int devid)> find; // null when gone

    // The keys of the real devices, in map order.
    std::vector<int> PhysicalKeys() const;
};

} // namespace shell
