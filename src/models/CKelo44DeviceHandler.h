#pragma once

// The model handler of the Kelo44 family (device types 120, 121).

#include "models/ModelHandler.h"

namespace models {

class CKelo44DeviceHandler final : public ModelHandler {
public:
    CKelo44DeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services);
    // Stops answers and hub calls before this class's part goes, so no worker calls a
    // virtual of a half-destroyed handler.
    ~CKelo44DeviceHandler() override;

    void InitDevice() override;
    bool HasSpeakers() override;
    int SendDaisyChainToken(int token) override { return DaisyChainToken(token); }
    int GetDaisyChainResult(DaisyChainResult& result) override { return DaisyChainResultOf(result); }

protected:
    void SendPreamble() override;
};

} // namespace models
