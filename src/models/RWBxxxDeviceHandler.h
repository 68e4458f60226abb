#pragma once

// The model handler of the RWB family (device types 116, 119): input, output and bus counts by
// the model name.

#include "models/ModelHandler.h"

#include <cstdint>
#include <map>

namespace models {

class RWBxxxDeviceHandler final : public ModelHandler {
public:
    RWBxxxDeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, device::AppServices* app);

    void InitDevice() override;
    int GetInputCount() override { return nInputCount; }
    int GetOutputCount() override { return nOutputCount; }
    int GetBusCount() const { return nBusCount; }
    const std::map<uint32_t, int>& GetEffectSelection() const { return RwbEffectSelection; }

protected:
    void SendPreamble() override;

private:
    int32_t nInputCount;
    int32_t nOutputCount;
    int32_t nBusCount;
    // Selection bit -> 65536 * section + effect.
    std::map<uint32_t, int> RwbEffectSelection;
};

} // namespace models
