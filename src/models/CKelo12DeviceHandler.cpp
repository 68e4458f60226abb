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

void CKelo12DeviceHandler::SendPreamble() { SendProcessorPreamble(2); }

CKelo12DeviceHandler::~CKelo12DeviceHandler() { Shutdown(); }

} // namespace models
