#include "models/RWBxxxDeviceHandler.h"

#include "models/CopyPasteTables.h"

namespace models {

namespace {
// The large model has 24 inputs, 12 outputs and 8 buses; every other name the small one.
bool IsLargeModel(const device::DeviceInfo& info) { return info.DevName == "RWB200"; }

ModelTraits TraitsOf(const device::DeviceInfo& info)
{
    const bool large = IsLargeModel(info);
    const int inputs = large ? 24 : 12;
    const int outputs = large ? 12 : 6;
    const int buses = large ? 8 : 4;
    return ModelTraits{Family::RWB, "RWBxxxDeviceHandler", inputs, outputs, inputs, outputs, buses, outputs};
}
} // namespace

RWBxxxDeviceHandler::RWBxxxDeviceHandler(const device::DeviceInfo& info, model::CDispatchBase* hub,
                                         device::AppServices* app)
    : ModelHandler(TraitsOf(info), info, hub, app)
    , nInputCount(traits_.inputs)
    , nOutputCount(traits_.outputs)
    , nBusCount(traits_.clipBuses)
    , RwbEffectSelection(BuildRwbEffectSelection())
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

} // namespace models
