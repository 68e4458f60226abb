#pragma once

// The model handler of the Kelo12 family (device types 110).

#include "models/ModelHandler.h"

namespace models {

class CKelo12DeviceHandler final : public ModelHandler {
public:
    CKelo12DeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services);

    void InitDevice() override;
    int SendDaisyChainToken(int token) override { return DaisyChainToken(token); }
    int GetDaisyChainResult(DaisyChainResult& result) override { return DaisyChainResultOf(result); }

protected:
    void SendPreamble() override;
    bool SpeakersAfterPresets() const override { return false; }
};

} // namespace models
