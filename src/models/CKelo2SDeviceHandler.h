#pragma once

// The model handler of the Kelo2S family (device types 99, 104, 105, 111).

#include "models/ModelHandler.h"

namespace models {

class CKelo2SDeviceHandler final : public ModelHandler {
public:
    CKelo2SDeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services);

    void InitDevice() override;

protected:
    void SendPreamble() override;
    bool SpeakersAfterPresets() const override { return false; }
};

} // namespace models
