// The model handlers: the answer path per family (a device answer taken by the model, stored in
// the device's list through the hub and heard by the handler's own callback); the initial load of
// one device of each family against a simulated device; and a fleet of 250 handlers of every
// family against 250 simulated devices in a child process: the time from the first connect until
// all are online, and the CPU the program spends per second while every device sends 10 value
// changes a second and the live-data timer ticks every 100 ms.

#include "ForkedSimulator.h"
#include "HandlerFleet.h"
#include "StreamingDevices.h"
#include "ModelSimSupport.h"
#include "device/DeviceConstants.h"
#include "model/DescriptionFiles.h"
#include "model/ObjectT.h"
#include "models/ModelFactory.h"
#include "sim/DescriptionObjects.h"
#include "sim/DeviceModel.h"
#include "sim/Simulator.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <unistd.h>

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

// The fleet --------------------------------------------------------------------------------------

constexpr int kDevices = 250;
constexpr int kChangesPerSecond = 10;
constexpr int kLiveTickMs = 100;
constexpr int kIoThreads = 4;
constexpr int kStreamedObjects = 4;

benchsupport::ForkedSimulator gSimulator;

// The described types that have a model handler, each family among them.
std::vector<const model::ObjectList*> HandledTypes()
{
    std::vector<const model::ObjectList*> types;
    const model::DeviceObjectMap& map = benchsupport::DescribedTypes();
    for (int t = 0; t < map.GetCount(); ++t)
        if (models::HasModelHandler(map[t].type))
            types.push_back(&map[t]);
    return types;
}

const model::ObjectList& TypeOf(int index)
{
    static const std::vector<const model::ObjectList*> types = HandledTypes();
    return *types.at(size_t(index) % types.size());
}

std::string AddressOf(int index) { return "127.0.10." + std::to_string(index + 1); }

// The simulator process: reports its ports, streams when told, ends when the pipe closes.
void RunSimulator(int portsOut, int commandsIn)
{
    benchsupport::RunStreamingDevices({kDevices, AddressOf, [](int i) { return TypeOf(i).type; }, kChangesPerSecond,
                                       kStreamedObjects},
                                      portsOut, commandsIn);
}

struct Program : benchsupport::HandlerFleet {
    Program() : HandlerFleet(kIoThreads) {}

    // Adds every handler, connects all (from firstConnect on), and returns once all are online and
    // loaded, or false.
    bool ConnectAll()
    {
        std::vector<models::ModelHandler*> added;
        for (int i = 0; i < kDevices; ++i) {
            const model::ObjectList& type = TypeOf(i);
            device::DeviceInfo info;
            info.Type = type.type;
            info.DevName = type.name;
            info.devid = hub.AddObjectList(std::make_unique<model::ObjectList>(type));
            handlers.push_back(models::CreateModelHandler(info, &hub, app.Services()));
            auto* handler = dynamic_cast<models::ModelHandler*>(handlers.back().get());
            if (!handler)
                return false;
            handler->SetPhysical();
            handler->InitDevice();
            added.push_back(handler);
        }
        firstConnect = std::chrono::steady_clock::now();
        for (int i = 0; i < kDevices; ++i)
            if (added[size_t(i)]->Connection().Connect(0, AddressOf(i), gSimulator.Port(i)) != 0)
                return false;
        const bool online = RunUntilAll(
            [](const device::CDeviceHandler& handler) { return (handler.GetStatus() & device::StatusOnline) != 0; },
            30000);
        // The device answers in order: the marker answered after the load means it is loaded.
        auto loaded = std::make_shared<std::atomic<int>>(0);
        for (const auto& handler : handlers)
            handler->WaitOnJobs(20000, [loaded](int result) { *loaded += result == 1; });
        return online && app.gui.RunUntil([loaded] { return loaded->load() == kDevices; }, 30000);
    }
};

void BM_FleetAllOnline(benchmark::State& state) { benchsupport::MeasureAllOnline<Program>(state); }
BENCHMARK(BM_FleetAllOnline)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FleetStreamingCpu(benchmark::State& state)
{
    benchsupport::MeasureFleetStreaming<Program>(state, gSimulator, 100, kLiveTickMs);
}
BENCHMARK(BM_FleetStreamingCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchsupport::RunBenchmarks(argc, argv, gSimulator, kDevices, RunSimulator); }
