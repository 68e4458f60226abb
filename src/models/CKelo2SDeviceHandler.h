#pragma once

// The model handler of the Kelo2S family (device types 99, 104, 105, 111).

#include "models/ModelHandler.h"

namespace models {

class CKelo2SDeviceHandler final : public ModelHandler {
public:
    CKelo2SDeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services);
    // Stops answers and hub calls before this class's part goes, so no worker calls a
    // virtual of a half-destroyed handler.
    ~CKelo2SDeviceHandler() override;

    void InitDevice() override;

protected:
    void SendPreamble() override;
    bool SpeakersAfterPresets() const override { return false; }
};

} // namespace models
