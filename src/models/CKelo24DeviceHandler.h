#pragma once

// The model handler of the Kelo24 family (device types 112, 114, 118, 126).

#include "models/ModelHandler.h"

namespace models {

class CKelo24DeviceHandler final : public ModelHandler {
public:
    CKelo24DeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services);
    // Stops answers and hub calls before this class's part goes, so no worker calls a
    // virtual of a half-destroyed handler.
    ~CKelo24DeviceHandler() override;

    void InitDevice() override;
    bool HasSpeakers() override;
    int SendDaisyChainToken(int token) override { return DaisyChainToken(token); }
    int GetDaisyChainResult(DaisyChainResult& result) override { return DaisyChainResultOf(result); }

protected:
    void SendPreamble() override;
};

} // namespace models
