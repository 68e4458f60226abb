// The KELO3JUV family's own steps. This file includes the frame rather than its own header: the
// header declares the instantiation made below, which must follow the specialisations.

#include "models/FamilyHandler.h"

namespace models {

template <>
ModelTraits FamilyHandler<Family::KELO3JUV>::TraitsOf(const device::DeviceInfo&)
{
    return {Family::KELO3JUV, "KELO3JUVDeviceHandler", 4, 4, 2, 8, 0, 8};
}

template <>
void FamilyHandler<Family::KELO3JUV>::InitDevice()
{
    InitPlan plan;
    plan.stepDown = true;
    plan.stepDownFirst = true;
    plan.outputResets = 8;
    plan.arrayBase = 14;
    plan.groupSlots = {2, 5, 10, 10};
    plan.linkAfterGroups = true;
    RunInitDevice(plan);
}

template <>
void FamilyHandler<Family::KELO3JUV>::SendPreamble()
{
    ReadPreamble({{'R', 5, 1}, {'R', 5, 4}, {'R', 5, 5}, {'R', 100, 0}, {'W', 23, 10, 0}, {'W', 23, 11, 1},
                  {'R', 24, 1}, {'R', 24, 2}, {'W', 10, 9, 0}, {'W', 10, 15, 1}, {'R', 8, 1}, {'R', 8, 2},
                  {'R', 8, 3}, {'R', 8, 100}, {'R', 8, 101}, {'R', 8, 102}, {'R', 8, 110}, {'R', 8, 111},
                  {'R', 15, 1}, {'R', 15, 2}});
    ReadOutputLevels(8);
}

template class FamilyHandler<Family::KELO3JUV>;

} // namespace models
