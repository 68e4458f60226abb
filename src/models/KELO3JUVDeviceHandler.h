#pragma once

// The model handler of the KELO3JUV family (device types 106).

#include "models/ModelHandler.h"

namespace models {

class KELO3JUVDeviceHandler final : public ModelHandler {
public:
    KELO3JUVDeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services);

    void InitDevice() override;

protected:
    void SendPreamble() override;
};

} // namespace models
