#include "models/KELO3DeviceHandler.h"

namespace models {

namespace {
const ModelTraits kTraits{Family::KELO3, "KELO3DeviceHandler", 4, 4, 4, 4, 0, 4};
} // namespace

KELO3DeviceHandler::KELO3DeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services)
    : ModelHandler(kTraits, info, hub, services)
{
    SetClipboardTable();
    nSpeakerCount = 0;
    SetConstructorCounts(HasSpeakers() ? 72 : 0);
}

bool KELO3DeviceHandler::HasSpeakers() { return SpeakersForTypes({107, 108, 117}); }

void KELO3DeviceHandler::InitDevice()
{
    InitPlan plan;
    plan.speakerNames = TypeIn({107, 108, 122});
    plan.sevenReset = true;
    plan.outputResets = 4;
    plan.stepDown = true;
    plan.speakerChoices = TypeIn({107, 108, 117, 122});
    plan.groupSlots = {4, 5, 10, 10};
    RunInitDevice(plan);
}

void KELO3DeviceHandler::SendPreamble()
{
    ReadPreamble({{'R', 5, 1}, {'R', 5, 4}, {'R', 5, 5}, {'R', 100, 0}, {'W', 23, 10, 0}, {'W', 23, 11, 1},
                  {'R', 24, 1}, {'R', 24, 2}, {'W', 10, 9, 0}, {'W', 10, 15, 1}, {'R', 8, 1}, {'R', 8, 2},
                  {'R', 8, 3}, {'R', 8, 10}});
    ReadOutputLevels(4);
}

KELO3DeviceHandler::~KELO3DeviceHandler() { Shutdown(); }

} // namespace models
