// The answer path of the model handlers: a device answer taken by the model, stored in the
// device's list through the hub and heard by the handler's own callback, per family; and the
// initial load of one device of each family against a simulated device.

#include "ModelSimSupport.h"

#include <benchmark/benchmark.h>

namespace {

// One type of each family.
const int kFamilyTypes[] = {110, 120, 114, 99, 106, 107, 124, 102, 115, 125, 116};

// Answers of the live level objects, which every family routes to its own callback.
void BM_LevelAnswer(benchmark::State& state)
{
    const int type = kFamilyTypes[state.range(0)];
    fakes::FakeApp app{1};
    model::CDispatchBase hub;
    auto handler = modeltests::MakeDescribedHandler(type, hub, app);
    int value = 0;
    for (auto _ : state) {
        handler->OnReadI32(8, 20 + (value & 7), {value});
        ++value;
    }
    state.SetLabel(handler->ClassName());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LevelAnswer)->DenseRange(0, 10);

// Connect, CONNECTED, and the whole load up to the end-of-load marker.
void BM_InitialLoad(benchmark::State& state)
{
    const int type = kFamilyTypes[state.range(0)];
    fakes::FakeApp app{2};
    for (auto _ : state) {
        model::CDispatchBase hub;
        modeltests::ModelOnSim on(app, hub, *modeltests::DescribedType(type), "127.0.15.1");
        models::ModelHandler& handler = *on.model;
        handler.Connection().Connect(0, on.device->Address(), on.device->Port());
        app.gui.RunUntil([&] { return handler.IsConnected(); }, 5000);
        handler.SetStatusFlag(device::StatusConnected, false);
        handler.ChangeDeviceState(device::CONNECTED, 0);
        app.gui.RunUntil([&] { return (handler.GetStatus() & device::StatusConnected) != 0; }, 5000);
        handler.Wait(5000);
        state.SetLabel(handler.ClassName());
    }
}
BENCHMARK(BM_InitialLoad)->DenseRange(0, 10)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
