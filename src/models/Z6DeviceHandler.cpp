// The Z6 family's own steps. This file includes the frame rather than its own header: the
// header declares the instantiation made below, which must follow the specialisations.

#include "models/FamilyHandler.h"

namespace models {

template <>
ModelTraits FamilyHandler<Family::Z6>::TraitsOf(const device::DeviceInfo&)
{
    return {Family::Z6, "Z6DeviceHandler", 4, 8, 4, 8, 0, 8};
}

template <>
int FamilyHandler<Family::Z6>::ConstructorSpeakers()
{
    return TypeIn({102, 108}) ? 72 : 0;
}

template <>
void FamilyHandler<Family::Z6>::InitDevice()
{
    InitPlan plan;
    plan.speakerNames = TypeIn({102});
    plan.outputResets = 8;
    plan.speakerChoices = TypeIn({102, 108});
    plan.clearSpeakerCount = !TypeIn({102, 108});
    plan.groupSlots = {4, 5, 10, 10};
    RunInitDevice(plan);
}

template <>
void FamilyHandler<Family::Z6>::SendPreamble()
{
    ReadPreamble({{'R', 5, 1}, {'R', 5, 4}, {'R', 5, 5}, {'R', 100, 0}, {'W', 23, 10, 0}, {'W', 23, 11, 1},
                  {'W', 10, 9, 0}, {'W', 10, 15, 1}, {'W', 6, 1, 1}, {'W', 18, 1, 0}});
}

template class FamilyHandler<Family::Z6>;

} // namespace models
