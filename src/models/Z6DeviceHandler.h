#pragma once

// The model handler of the Z6 family (device types 101, 102).

#include "models/ModelHandler.h"

namespace models {

class Z6DeviceHandler final : public ModelHandler {
public:
    Z6DeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services);
    // Stops answers and hub calls before this class's part goes, so no worker calls a
    // virtual of a half-destroyed handler.
    ~Z6DeviceHandler() override;

    void InitDevice() override;
    bool HasSpeakers() override;

protected:
    void SendPreamble() override;
};

} // namespace models
