#pragma once

// The model handler of the KELO88 family (device types 123, 124).

#include "models/ModelHandler.h"

namespace models {

class KELO88Handler final : public ModelHandler {
public:
    KELO88Handler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services);

    void InitDevice() override;
    bool HasSpeakers() override;

protected:
    void SendPreamble() override;
};

} // namespace models
