#include "models/CKelo44DeviceHandler.h"

namespace models {

namespace {
const ModelTraits kTraits{Family::Kelo44, "CKelo44DeviceHandler", 4, 4, 4, 4, 0, 4};
} // namespace

CKelo44DeviceHandler::CKelo44DeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services)
    : ModelHandler(kTraits, info, hub, services)
{
    SetClipboardTable();
    nSpeakerCount = 0;
    SetConstructorCounts(HasSpeakers() ? 72 : 0);
}

bool CKelo44DeviceHandler::HasSpeakers() { return SpeakersForTypes({114, 120, 121}); }

void CKelo44DeviceHandler::InitDevice()
{
    InitPlan plan;
    plan.speakerNames = true;
    plan.sevenReset = true;
    plan.outputResets = 4;
    plan.speakerChoices = HasSpeakers();
    plan.groupSlots = {4, 5, 10, 10};
    RunInitDevice(plan);
}

void CKelo44DeviceHandler::SendPreamble() { SendProcessorPreamble(4); }

CKelo44DeviceHandler::~CKelo44DeviceHandler() { Shutdown(); }

} // namespace models
