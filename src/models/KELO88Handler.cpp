// The KELO88 family's own steps. This file includes the frame rather than its own header: the
// header declares the instantiation made below, which must follow the specialisations.

#include "models/FamilyHandler.h"

namespace models {

template <>
ModelTraits FamilyHandler<Family::KELO88>::TraitsOf(const device::DeviceInfo&)
{
    return {Family::KELO88, "KELO88Handler", 8, 8, 8, 8, 0, 8};
}

template <>
int FamilyHandler<Family::KELO88>::ConstructorSpeakers()
{
    return deviceInfo.Type == 124 ? 72 : 0;
}

template <>
void FamilyHandler<Family::KELO88>::InitDevice()
{
    InitPlan plan;
    plan.speakerNames = TypeIn({124});
    plan.outputResets = 8;
    plan.speakerChoices = TypeIn({124});
    plan.clearSpeakerCount = !TypeIn({124});
    plan.groupSlots = {8, 5, 10, 10};
    RunInitDevice(plan);
}

template <>
void FamilyHandler<Family::KELO88>::SendPreamble()
{
    ReadPreamble({{'R', 5, 1}, {'R', 5, 4}, {'R', 5, 5}, {'R', 100, 0}, {'W', 23, 10, 0}, {'W', 23, 11, 1},
                  {'W', 10, 9, 0}, {'W', 10, 15, 1}, {'W', 6, 1, 1}, {'W', 18, 1, 0}});
}

template class FamilyHandler<Family::KELO88>;

} // namespace models
