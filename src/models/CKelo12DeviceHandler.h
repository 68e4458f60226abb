#pragma once

// The model handler of the Kelo12 family (device types 110).

#include "models/ModelHandler.h"

namespace models {

class CKelo12DeviceHandler final : public ModelHandler {
public:
    CKelo12DeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services);
    // Stops answers and hub calls before this class's part goes, so no worker calls a
    // virtual of a half-destroyed handler.
    ~CKelo12DeviceHandler() override;

    void InitDevice() override;
    int SendDaisyChainToken(int token) override { return DaisyChainToken(token); }
    int GetDaisyChainResult(DaisyChainResult& result) override { return DaisyChainResultOf(result); }

protected:
    void SendPreamble() override;
    bool SpeakersAfterPresets() const override { return false; }
};

} // namespace models
