#pragma once

// The model handler of the Morra family (device types 115).

#include "models/ModelHandler.h"

namespace models {

class TARVI_MorraBeamDeviceHandler final : public ModelHandler {
public:
    TARVI_MorraBeamDeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services);
    // Stops answers and hub calls before this class's part goes, so no worker calls a
    // virtual of a half-destroyed handler.
    ~TARVI_MorraBeamDeviceHandler() override;

    void InitDevice() override;

protected:
    void SendPreamble() override;
};

} // namespace models
