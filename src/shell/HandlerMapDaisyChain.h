#pragma once

// The daisy-chain test's view of the main window's device handlers: the handler map reached
// through two lookups, the model handlers' daisy-chain operations. Called on the test's job
// thread; the lookups must be safe there (the main window keeps the map unchanged while the
// mouse lock is set).

#include "shell/DaisyChainTest.h"

#include <functional>
#include <vector>

namespace device {
class CDeviceHandler;
}

namespace shell {

class HandlerMapDaisyChain final : public DaisyChainDevices {
public:
    using Keys = std::function<std::vector<int>()>;              // every device key, in map order
    using Find = std::function<device::CDeviceHandler*(int devid)>; // null when gone

    HandlerMapDaisyChain(Keys keys, Find find) : keys_(std::move(keys)), find_(std::move(find)) {}

    std::vector<int> PhysicalDeviceKeys() override;
    int HandlerCount() override { return static_cast<int>(keys_().size()); }
    bool SendToken(int devid, int token) override;
    bool ReadResult(int devid, std::array<int32_t, 6>& words) override;
    void SetDaisyChain(int devid, const std::vector<int>& followers) override;

private:
    Keys keys_;
    Find find_;
};

} // namespace shell
