// The KELO3 family's own steps. This file includes the frame rather than its own header: the
// header declares the instantiation made below, which must follow the specialisations.

#include "models/FamilyHandler.h"

namespace models {

template <>
ModelTraits FamilyHandler<Family::KELO3>::TraitsOf(const device::DeviceInfo&)
{
    return {Family::KELO3, "KELO3DeviceHandler", 4, 4, 4, 4, 0, 4};
}

template <>
int FamilyHandler<Family::KELO3>::ConstructorSpeakers()
{
    return HasSpeakers() ? 72 : 0;
}

template <>
void FamilyHandler<Family::KELO3>::InitDevice()
{
    InitPlan plan;
    plan.speakerNames = TypeIn({107, 108, 122});
    plan.sevenReset = true;
    plan.outputResets = 4;
    plan.stepDown = true;
    plan.speakerChoices = TypeIn({107, 108, 117, 122});
    plan.groupSlots = {4, 5, 10, 10};
    RunInitDevice(plan);
}

template <>
void FamilyHandler<Family::KELO3>::SendPreamble()
{
    ReadPreamble({{'R', 5, 1}, {'R', 5, 4}, {'R', 5, 5}, {'R', 100, 0}, {'W', 23, 10, 0}, {'W', 23, 11, 1},
                  {'R', 24, 1}, {'R', 24, 2}, {'W', 10, 9, 0}, {'W', 10, 15, 1}, {'R', 8, 1}, {'R', 8, 2},
                  {'R', 8, 3}, {'R', 8, 10}});
    ReadOutputLevels(4);
}

template class FamilyHandler<Family::KELO3>;

} // namespace models
