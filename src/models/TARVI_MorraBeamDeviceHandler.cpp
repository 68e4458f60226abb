// The Morra family's own steps. This file includes the frame rather than its own header: the
// header declares the instantiation made below, which must follow the specialisations.

#include "models/FamilyHandler.h"

namespace models {

template <>
ModelTraits FamilyHandler<Family::Morra>::TraitsOf(const device::DeviceInfo&)
{
    return {Family::Morra, "TARVI_MorraBeamDeviceHandler", 4, 4, 2, 16, 0, 16};
}

template <>
void FamilyHandler<Family::Morra>::InitDevice()
{
    InitPlan plan;
    plan.stepDown = true;
    plan.stepDownFirst = true;
    plan.outputResets = 16;
    plan.arrayBase = 16;
    plan.linkAfterBase = true;
    RunInitDevice(plan);
}

template <>
void FamilyHandler<Family::Morra>::SendPreamble()
{
    ReadPreamble({{'R', 5, 1}, {'R', 5, 4}, {'R', 5, 5}, {'R', 100, 0}, {'W', 23, 10, 0}, {'W', 23, 11, 1},
                  {'R', 24, 1}, {'R', 24, 2}, {'W', 10, 9, 0}, {'W', 10, 15, 1}, {'R', 8, 1}, {'R', 8, 2},
                  {'R', 8, 3}, {'R', 15, 1}, {'R', 15, 2}, {'R', 15, 11}});
}

template class FamilyHandler<Family::Morra>;

} // namespace models
