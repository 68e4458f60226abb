#include "models/Z6DeviceHandler.h"

namespace models {

namespace {
const ModelTraits kTraits{Family::Z6, "Z6DeviceHandler", 4, 8, 4, 8, 0, 8};
} // namespace

Z6DeviceHandler::Z6DeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services)
    : ModelHandler(kTraits, info, hub, services)
{
    SetClipboardTable();
    nSpeakerCount = 0;
    SetConstructorCounts(TypeIn({102, 108}) ? 72 : 0);
}

bool Z6DeviceHandler::HasSpeakers() { return SpeakersForTypes({102, 108}); }

void Z6DeviceHandler::InitDevice()
{
    InitPlan plan;
    plan.speakerNames = TypeIn({102});
    plan.outputResets = 8;
    plan.speakerChoices = TypeIn({102, 108});
    plan.clearSpeakerCount = !TypeIn({102, 108});
    plan.groupSlots = {4, 5, 10, 10};
    RunInitDevice(plan);
}

void Z6DeviceHandler::SendPreamble()
{
    ReadPreamble({{'R', 5, 1}, {'R', 5, 4}, {'R', 5, 5}, {'R', 100, 0}, {'W', 23, 10, 0}, {'W', 23, 11, 1},
                  {'W', 10, 9, 0}, {'W', 10, 15, 1}, {'W', 6, 1, 1}, {'W', 18, 1, 0}});
}

Z6DeviceHandler::~Z6DeviceHandler() { Shutdown(); }

} // namespace models
