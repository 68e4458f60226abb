#include "models/CKelo24DeviceHandler.h"

namespace models {

namespace {
const ModelTraits kTraits{Family::Kelo24, "CKelo24DeviceHandler", 2, 4, 2, 4, 0, 4};
} // namespace

CKelo24DeviceHandler::CKelo24DeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services)
    : ModelHandler(kTraits, info, hub, services)
{
    SetClipboardTable();
    nSpeakerCount = 0;
    SetConstructorCounts(HasSpeakers() ? 72 : 0);
}

bool CKelo24DeviceHandler::HasSpeakers() { return SpeakersForTypes({114, 120, 121}); }

void CKelo24DeviceHandler::InitDevice()
{
    InitPlan plan;
    plan.speakerNames = true;
    plan.sevenReset = true;
    plan.outputResets = 4;
    plan.speakerChoices = HasSpeakers();
    plan.groupSlots = {2, 5, 10, 10};
    RunInitDevice(plan);
}

void CKelo24DeviceHandler::SendPreamble() { SendProcessorPreamble(4); }

CKelo24DeviceHandler::~CKelo24DeviceHandler() { Shutdown(); }

} // namespace models
