#include "models/KELO3JUVDeviceHandler.h"

namespace models {

namespace {
const ModelTraits kTraits{Family::KELO3JUV, "KELO3JUVDeviceHandler", 4, 4, 2, 8, 0, 8};
} // namespace

KELO3JUVDeviceHandler::KELO3JUVDeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services)
    : ModelHandler(kTraits, info, hub, services)
{
    SetClipboardTable();
    nSpeakerCount = 0;
    SetConstructorCounts(0);
}

void KELO3JUVDeviceHandler::InitDevice()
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

void KELO3JUVDeviceHandler::SendPreamble()
{
    ReadPreamble({{'R', 5, 1}, {'R', 5, 4}, {'R', 5, 5}, {'R', 100, 0}, {'W', 23, 10, 0}, {'W', 23, 11, 1},
                  {'R', 24, 1}, {'R', 24, 2}, {'W', 10, 9, 0}, {'W', 10, 15, 1}, {'R', 8, 1}, {'R', 8, 2},
                  {'R', 8, 3}, {'R', 8, 100}, {'R', 8, 101}, {'R', 8, 102}, {'R', 8, 110}, {'R', 8, 111},
                  {'R', 15, 1}, {'R', 15, 2}});
    ReadOutputLevels(8);
}

KELO3JUVDeviceHandler::~KELO3JUVDeviceHandler() { Shutdown(); }

} // namespace models
