#include "models/KELO88Handler.h"

namespace models {

namespace {
const ModelTraits kTraits{Family::KELO88, "KELO88Handler", 8, 8, 8, 8, 0, 8};
} // namespace

KELO88Handler::KELO88Handler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& services)
    : ModelHandler(kTraits, info, hub, services)
{
    SetClipboardTable();
    nSpeakerCount = 0;
    SetConstructorCounts(deviceInfo.Type == 124 ? 72 : 0);
}

bool KELO88Handler::HasSpeakers() { return SpeakersForTypes({124}); }

void KELO88Handler::InitDevice()
{
    InitPlan plan;
    plan.speakerNames = TypeIn({124});
    plan.outputResets = 8;
    plan.speakerChoices = TypeIn({124});
    plan.clearSpeakerCount = !TypeIn({124});
    plan.groupSlots = {8, 5, 10, 10};
    RunInitDevice(plan);
}

void KELO88Handler::SendPreamble()
{
    ReadPreamble({{'R', 5, 1}, {'R', 5, 4}, {'R', 5, 5}, {'R', 100, 0}, {'W', 23, 10, 0}, {'W', 23, 11, 1},
                  {'W', 10, 9, 0}, {'W', 10, 15, 1}, {'W', 6, 1, 1}, {'W', 18, 1, 0}});
}

KELO88Handler::~KELO88Handler() { Shutdown(); }

} // namespace models
