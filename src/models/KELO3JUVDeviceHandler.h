#pragma once

// The model handler of the KELO3JUV family (device types 106).

#include "models/ModelHandler.h"

namespace models {

class KELO3JUVDeviceHandler final : public ModelHandler {
public:
    KELO3JUVDeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services);
    // Stops answers and hub calls before this class's part goes, so no worker calls a
    // virtual of a half-destroyed handler.
    ~KELO3JUVDeviceHandler() override;

    void InitDevice() override;

protected:
    void SendPreamble() override;
};

} // namespace models
