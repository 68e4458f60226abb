// The Kelo12 family's own steps. This file includes the frame rather than its own header: the
// header declares the instantiation made below, which must follow the specialisations.

#include "models/FamilyHandler.h"

namespace models {

template <>
ModelTraits FamilyHandler<Family::Kelo12>::TraitsOf(const device::DeviceInfo&)
{
    return {Family::Kelo12, "CKelo12DeviceHandler", 1, 2, 1, 2, 0, 2};
}

template <>
void FamilyHandler<Family::Kelo12>::InitDevice()
{
    InitPlan plan;
    plan.outputResets = 2;
    plan.groupSlots = {1, 5, 5, 10};
    RunInitDevice(plan);
}

template <>
void FamilyHandler<Family::Kelo12>::SendPreamble()
{
    SendProcessorPreamble(2);
}

template class FamilyHandler<Family::Kelo12>;

} // namespace models
