#include "models/CKelo2SDeviceHandler.h"

namespace models {

namespace {
const ModelTraits kTraits{Family::Kelo2S, "CKelo2SDeviceHandler", 2, 4, 2, 4, 0, 4};
} // namespace

CKelo2SDeviceHandler::CKelo2SDeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services)
    : ModelHandler(kTraits, info, hub, services)
{
    SetClipboardTable();
    nSpeakerCount = 0;
    SetConstructorCounts(0);
}

void CKelo2SDeviceHandler::InitDevice()
{
    InitPlan plan;
    plan.outputResets = 4;
    plan.groupSlots = {2, 5, 10, 10};
    RunInitDevice(plan);
}

void CKelo2SDeviceHandler::SendPreamble()
{
    ReadPreamble({{'R', 5, 1}, {'R', 5, 4}, {'R', 5, 5}, {'R', 100, 0}, {'R', 24, 1}, {'R', 24, 2},
                 {'W', 10, 9, 0}, {'W', 10, 15, 1}, {'R', 8, 1}, {'R', 8, 2}, {'R', 8, 3}});
    ReadOutputLevels(4);
    Write(6, 1, 1);
    Write(18, 1, 0);
}

} // namespace models
