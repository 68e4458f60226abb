#pragma once

// The model handler of the VORQ family (device types 125).

#include "models/ModelHandler.h"

namespace models {

class TARVI_VORQDeviceHandler final : public ModelHandler {
public:
    TARVI_VORQDeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services);
    // Stops answers and hub calls before this class's part goes, so no worker calls a
    // virtual of a half-destroyed handler.
    ~TARVI_VORQDeviceHandler() override;

    void InitDevice() override;

protected:
    void SendPreamble() override;
};

} // namespace models
