// The Kelo24 family's own steps. This file includes the frame rather than its own header: the
// header declares the instantiation made below, which must follow the specialisations.

#include "models/FamilyHandler.h"

namespace models {

template <>
ModelTraits FamilyHandler<Family::Kelo24>::TraitsOf(const device::DeviceInfo&)
{
    return {Family::Kelo24, "CKelo24DeviceHandler", 2, 4, 2, 4, 0, 4};
}

template <>
int FamilyHandler<Family::Kelo24>::ConstructorSpeakers()
{
    return HasSpeakers() ? 72 : 0;
}

template <>
void FamilyHandler<Family::Kelo24>::InitDevice()
{
    InitPlan plan;
    plan.speakerNames = true;
    plan.sevenReset = true;
    plan.outputResets = 4;
    plan.speakerChoices = HasSpeakers();
    plan.groupSlots = {2, 5, 10, 10};
    RunInitDevice(plan);
}

template <>
void FamilyHandler<Family::Kelo24>::SendPreamble()
{
    SendProcessorPreamble(4);
}

template class FamilyHandler<Family::Kelo24>;

} // namespace models
