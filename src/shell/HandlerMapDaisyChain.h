#pragma once

// The daisy-chain test's view of the main window's device handlers: the model handlers'
// daisy-chain operations. Called on the test's job thread.

#include "shell/DaisyChainTest.h"
#include "shell/HandlerMap.h"

namespace shell {

class HandlerMapDaisyChain final : public DaisyChainDevices {
public:
    explicit HandlerMapDaisyChain(HandlerMap map) : map_(std::move(map)) {}

    std::vector<int> PhysicalDeviceKeys() override { return map_.PhysicalKeys(); }
    int HandlerCount() override { return static_cast<int>(map_.keys().size()); }
    bool SendToken(int devid, int token) override;
    bool ReadResult(int devid, std::array<int32_t, 6>& words) override;
    void SetDaisyChain(int devid, const std::vector<int>& followers) override;

private:
    HandlerMap map_;
};

} // namespace shell
