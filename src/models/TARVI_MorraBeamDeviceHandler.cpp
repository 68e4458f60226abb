#include "models/TARVI_MorraBeamDeviceHandler.h"

namespace models {

namespace {
const ModelTraits kTraits{Family::Morra, "TARVI_MorraBeamDeviceHandler", 4, 4, 2, 16, 0, 16};
} // namespace

TARVI_MorraBeamDeviceHandler::TARVI_MorraBeamDeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services)
    : ModelHandler(kTraits, info, hub, services)
{
    SetClipboardTable();
    nSpeakerCount = 0;
    SetConstructorCounts(0);
}

void TARVI_MorraBeamDeviceHandler::InitDevice()
{
    InitPlan plan;
    plan.stepDown = true;
    plan.stepDownFirst = true;
    plan.outputResets = 16;
    plan.arrayBase = 16;
    plan.linkAfterBase = true;
    RunInitDevice(plan);
}

void TARVI_MorraBeamDeviceHandler::SendPreamble()
{
    ReadPreamble({{'R', 5, 1}, {'R', 5, 4}, {'R', 5, 5}, {'R', 100, 0}, {'W', 23, 10, 0}, {'W', 23, 11, 1},
                  {'R', 24, 1}, {'R', 24, 2}, {'W', 10, 9, 0}, {'W', 10, 15, 1}, {'R', 8, 1}, {'R', 8, 2},
                  {'R', 8, 3}, {'R', 15, 1}, {'R', 15, 2}, {'R', 15, 11}});
}

TARVI_MorraBeamDeviceHandler::~TARVI_MorraBeamDeviceHandler() { Shutdown(); }

} // namespace models
