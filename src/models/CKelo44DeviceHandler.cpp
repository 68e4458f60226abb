// The Kelo44 family's own steps. This file includes the frame rather than its own header: the
// header declares the instantiation made below, which must follow the specialisations.

#include "models/FamilyHandler.h"

namespace models {

template <>
ModelTraits FamilyHandler<Family::Kelo44>::TraitsOf(const device::DeviceInfo&)
{
    return {Family::Kelo44, "CKelo44DeviceHandler", 4, 4, 4, 4, 0, 4};
}

template <>
int FamilyHandler<Family::Kelo44>::ConstructorSpeakers()
{
    return HasSpeakers() ? 72 : 0;
}

template <>
void FamilyHandler<Family::Kelo44>::InitDevice()
{
    InitPlan plan;
    plan.speakerNames = true;
    plan.sevenReset = true;
    plan.outputResets = 4;
    plan.speakerChoices = HasSpeakers();
    plan.groupSlots = {4, 5, 10, 10};
    RunInitDevice(plan);
}

template <>
void FamilyHandler<Family::Kelo44>::SendPreamble()
{
    SendProcessorPreamble(4);
}

template class FamilyHandler<Family::Kelo44>;

} // namespace models
