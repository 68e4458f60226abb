#include "models/RWBxxxDeviceHandler.h"

namespace models {

namespace {
// The counts follow the model name ("RWB200": 24 inputs, 12 outputs, 8 buses; else 12, 6, 4).
ModelTraits TraitsOf(const device::DeviceInfo& info)
{
    const ClipboardChannels c = ClipboardChannelsOf(Family::RWB, info.DevName);
    return ModelTraits{Family::RWB, "RWBxxxDeviceHandler", c.inputs, c.outputs, c.inputs, c.outputs, c.buses, c.outputs};
}
} // namespace

RWBxxxDeviceHandler::RWBxxxDeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub,
                                         const device::HandlerServices& services)
    : ModelHandler(TraitsOf(info), info, hub, services)
    , nInputCount(traits_.inputs)
    , nOutputCount(traits_.outputs)
    , nBusCount(traits_.clipBuses)
    , effectSelection(RwbEffectSelection())
{
    SetClipboardTable();
    SetConstructorCounts(0);
}

void RWBxxxDeviceHandler::InitDevice()
{
    InitPlan plan;
    plan.outputResets = nOutputCount;
    RunInitDevice(plan);
}

void RWBxxxDeviceHandler::SendPreamble()
{
    ReadPreamble({{'R', 5, 1}, {'R', 5, 4}, {'R', 100, 0}, {'W', 10, 9, 0}, {'W', 10, 15, 1}, {'W', 6, 1, 1},
                  {'W', 18, 1, 0}});
}

RWBxxxDeviceHandler::~RWBxxxDeviceHandler() { Shutdown(); }

} // namespace models
