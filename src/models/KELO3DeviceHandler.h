#pragma once

// The model handler of the KELO3 family (device types 107, 108, 109, 113, 117, 122).

#include "models/ModelHandler.h"

namespace models {

class KELO3DeviceHandler final : public ModelHandler {
public:
    KELO3DeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services);
    // Stops answers and hub calls before this class's part goes, so no worker calls a
    // virtual of a half-destroyed handler.
    ~KELO3DeviceHandler() override;

    void InitDevice() override;
    bool HasSpeakers() override;
    int SendDaisyChainToken(int token) override { return DaisyChainToken(token); }
    int GetDaisyChainResult(DaisyChainResult& result) override { return DaisyChainResultOf(result); }

protected:
    void SendPreamble() override;
};

} // namespace models
