// The Kelo2S family's own steps. This file includes the frame rather than its own header: the
// header declares the instantiation made below, which must follow the specialisations.

#include "models/FamilyHandler.h"

namespace models {

template <>
ModelTraits FamilyHandler<Family::Kelo2S>::TraitsOf(const device::DeviceInfo&)
{
    return {Family::Kelo2S, "CKelo2SDeviceHandler", 2, 4, 2, 4, 0, 4};
}

template <>
void FamilyHandler<Family::Kelo2S>::InitDevice()
{
    InitPlan plan;
    plan.outputResets = 4;
    plan.groupSlots = {2, 5, 10, 10};
    RunInitDevice(plan);
}

template <>
void FamilyHandler<Family::Kelo2S>::SendPreamble()
{
    SendProcessorPreamble(4);
}

template class FamilyHandler<Family::Kelo2S>;

} // namespace models
