// The VORQ family's own steps. This file includes the frame rather than its own header: the
// header declares the instantiation made below, which must follow the specialisations.

#include "models/FamilyHandler.h"

namespace models {

template <>
ModelTraits FamilyHandler<Family::VORQ>::TraitsOf(const device::DeviceInfo&)
{
    return {Family::VORQ, "TARVI_VORQDeviceHandler", 4, 18, 2, 16, 0, 18};
}

template <>
void FamilyHandler<Family::VORQ>::InitDevice()
{
    InitPlan plan;
    plan.stepDown = true;
    plan.stepDownFirst = true;
    plan.outputResets = 16;
    plan.arrayBase = 14;
    plan.arraySpeakers = 8;
    RunInitDevice(plan);
}

template <>
void FamilyHandler<Family::VORQ>::SendPreamble()
{
    ReadPreamble({{'R', 5, 1}, {'R', 5, 4}, {'R', 5, 5}, {'R', 100, 0}, {'W', 23, 10, 0}, {'W', 23, 11, 1},
                  {'R', 24, 1}, {'R', 24, 2}, {'W', 10, 9, 0}, {'W', 10, 15, 1}, {'R', 8, 1}, {'R', 8, 2},
                  {'R', 8, 3}, {'R', 15, 1}, {'R', 15, 2}, {'R', 15, 11}});
}

template class FamilyHandler<Family::VORQ>;

} // namespace models
