#pragma once

// The model handler of the VORQ family (device types 125).

#include "models/ModelHandler.h"

namespace models {

class TARVI_VORQDeviceHandler final : public ModelHandler {
public:
    TARVI_VORQDeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services);

    void InitDevice() override;

protected:
    void SendPreamble() override;
};

} // namespace models
