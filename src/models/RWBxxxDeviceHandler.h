#pragma once

// The model handler of the RWB family (device types 116, 119): input, output and bus counts by
// the model name.

#include "models/CopyPasteTables.h"
#include "models/ModelHandler.h"

#include <cstdint>
#include <vector>

namespace models {

class RWBxxxDeviceHandler final : public ModelHandler {
public:
    RWBxxxDeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services);
    // Stops answers and hub calls before this class's part goes, so no worker calls a
    // virtual of a half-destroyed handler.
    ~RWBxxxDeviceHandler() override;

    void InitDevice() override;
    int GetInputCount() override { return nInputCount; }
    int GetOutputCount() override { return nOutputCount; }
    int GetBusCount() const { return nBusCount; }
    const std::vector<RwbSelectionRow>& GetEffectSelection() const { return effectSelection; }

protected:
    void SendPreamble() override;

private:
    int32_t nInputCount;
    int32_t nOutputCount;
    int32_t nBusCount;
    // Selection bits and the blocks they select.
    std::vector<RwbSelectionRow> effectSelection;
};

} // namespace models
