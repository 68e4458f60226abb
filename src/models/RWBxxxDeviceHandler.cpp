// The RWB family's own steps. This file includes the frame rather than its own header: the
// header declares the instantiation made below, which must follow the specialisations.

#include "models/CopyPasteTables.h"
#include "models/FamilyHandler.h"

namespace models {

// The counts follow the model name ("RWB200": 24 inputs, 12 outputs, 8 buses; else 12, 6, 4).
template <>
ModelTraits FamilyHandler<Family::RWB>::TraitsOf(const device::DeviceInfo& info)
{
    const ClipboardChannels c = ClipboardChannelsOf(Family::RWB, info.DevName);
    return ModelTraits{Family::RWB, "RWBxxxDeviceHandler", c.inputs, c.outputs, c.inputs, c.outputs, c.buses, c.outputs};
}

template <>
void FamilyHandler<Family::RWB>::InitDevice()
{
    InitPlan plan;
    plan.outputResets = GetOutputCount();
    RunInitDevice(plan);
}

template <>
void FamilyHandler<Family::RWB>::SendPreamble()
{
    ReadPreamble({{'R', 5, 1}, {'R', 5, 4}, {'R', 100, 0}, {'W', 10, 9, 0}, {'W', 10, 15, 1}, {'W', 6, 1, 1},
                  {'W', 18, 1, 0}});
}

template class FamilyHandler<Family::RWB>;

} // namespace models
