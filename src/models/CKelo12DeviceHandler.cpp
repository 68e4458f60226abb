#include "models/CKelo12DeviceHandler.h"

namespace models {

namespace {
const ModelTraits kTraits{Family::Kelo12, "CKelo12DeviceHandler", 1, 2, 1, 2, 0, 2};
} // namespace

CKelo12DeviceHandler::CKelo12DeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services)
    : ModelHandler(kTraits, info, hub, services)
{
    SetClipboardTable();
    nSpeakerCount = 0;
    SetConstructorCounts(0);
}

void CKelo12DeviceHandler::InitDevice()
{
    InitPlan plan;
    plan.outputResets = 2;
    plan.groupSlots = {1, 5, 5, 10};
    RunInitDevice(plan);
}

void CKelo12DeviceHandler::SendPreamble()
{
    ReadPreamble({{'R', 5, 1}, {'R', 5, 4}, {'R', 5, 5}, {'R', 100, 0}, {'R', 24, 1}, {'R', 24, 2},
                 {'W', 10, 9, 0}, {'W', 10, 15, 1}, {'R', 8, 1}, {'R', 8, 2}, {'R', 8, 3}});
    ReadOutputLevels(2);
    Write(6, 1, 1);
    Write(18, 1, 0);
}

} // namespace models
