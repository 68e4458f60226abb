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

void CKelo2SDeviceHandler::SendPreamble() { SendProcessorPreamble(4); }

CKelo2SDeviceHandler::~CKelo2SDeviceHandler() { Shutdown(); }

} // namespace models
