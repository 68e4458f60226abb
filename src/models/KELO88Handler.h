#pragma once

// The model handler of the KELO88 family (device types 123, 124).

#include "models/ModelHandler.h"

namespace models {

class KELO88Handler final : public ModelHandler {
public:
    KELO88Handler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services);
    // Stops answers and hub calls before this class's part goes, so no worker calls a
    // virtual of a half-destroyed handler.
    ~KELO88Handler() override;

    void InitDevice() override;
    bool HasSpeakers() override;

protected:
    void SendPreamble() override;
};

} // namespace models
