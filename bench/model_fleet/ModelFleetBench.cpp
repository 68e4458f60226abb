// 250 model handlers of every family against 250 simulated devices of their types: the time from
// the first connect until all are online, and the CPU the program (without the simulator, which
// runs in a child process) spends per second while every device sends 10 value changes a second
// and the live-data timer ticks every 100 ms.

#include "DeviceFakes.h"
#include "ForkedSimulator.h"
#include "device/DeviceConstants.h"
#include "model/CDispatchBase.h"
#include "model/DescriptionFiles.h"
#include "model/ObjectT.h"
#include "models/ModelFactory.h"
#include "models/ModelHandler.h"
#include "sim/DescriptionObjects.h"
#include "sim/DeviceModel.h"
#include "sim/Simulator.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kDevices = 250;
constexpr int kChangesPerSecond = 10;
constexpr int kLiveTickMs = 100;
constexpr int kIoThreads = 4;
constexpr int kStreamedObjects = 4;
const std::string kDescription = std::string(SONVARD_SOURCE_DIR) + "/data/dspobj.xml";

benchsupport::ForkedSimulator gSimulator;

const model::DeviceObjectMap& DescribedTypes()
{
    static const model::DeviceObjectMap types = [] {
        model::DeviceObjectMap map;
        std::string bytes;
        std::string error;
        model::ReadFileBytes(kDescription, bytes);
        model::ReadDescriptionMap(map, bytes, "", "dspobj.xml", error);
        return map;
    }();
    return types;
}

// The described types that have a model handler, each family among them.
std::vector<const model::ObjectList*> HandledTypes()
{
    std::vector<const model::ObjectList*> types;
    const model::DeviceObjectMap& map = DescribedTypes();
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

// Output gains and mutes of the type: the values a device page shows and a device changes.
std::vector<uint32_t> StreamedKeys(const model::ObjectList& type)
{
    std::vector<uint32_t> keys;
    for (const model::ObjectO& object : type)
        if ((object.id == 26 || object.id == 22) && dynamic_cast<const model::ObjectT<int>*>(&object)
            && int(keys.size()) < kStreamedObjects)
            keys.push_back(object.Key());
    return keys;
}

// The simulator process: reports its ports, streams when told, ends when the pipe closes.
void RunSimulator(int portsOut, int commandsIn)
{
    sim::DescriptionObjects description;
    std::string error;
    description.Load(kDescription, error);
    sim::Simulator simulator(description);
    simulator.UseDeviceModels();
    for (int i = 0; i < kDevices; ++i) {
        sim::SimDevice* device = simulator.AddDevice(AddressOf(i), 0, TypeOf(i).type, error);
        const int port = device ? device->Port() : -1;
        [[maybe_unused]] auto written = write(portsOut, &port, sizeof port);
    }
    close(portsOut);
    simulator.Start();
    char command = 0;
    while (read(commandsIn, &command, 1) == 1) {
        const int rate = command == 's' ? kChangesPerSecond : 0;
        for (int i = 0; i < kDevices; ++i)
            if (sim::DeviceModel* model = simulator.Model(i))
                model->Control().SetStream(rate, StreamedKeys(TypeOf(i)));
    }
    simulator.Stop();
}

struct Program {
    fakes::FakeApp app{kIoThreads};
    model::CDispatchBase hub;
    std::vector<std::unique_ptr<device::CDeviceHandler>> handlers;
    std::chrono::steady_clock::time_point firstConnect;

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
        const bool online = app.gui.RunUntil(
            [this] {
                for (const auto& handler : handlers)
                    if (!(handler->GetStatus() & device::StatusOnline))
                        return false;
                return true;
            },
            30000);
        // The device answers in order: the marker answered after the load means it is loaded.
        auto loaded = std::make_shared<std::atomic<int>>(0);
        for (const auto& handler : handlers)
            handler->WaitOnJobs(20000, [loaded](int result) { *loaded += result == 1; });
        return online && app.gui.RunUntil([loaded] { return loaded->load() == kDevices; }, 30000);
    }
    void LiveTick()
    {
        for (const auto& handler : handlers)
            handler->PopulateLiveData();
    }
    ~Program()
    {
        for (auto& handler : handlers)
            handler->ChangeDeviceState(device::CDS_DISCONNECT, 0);
        app.gui.RunFor(200);
        handlers.clear();
    }
};

void BM_AllOnline(benchmark::State& state)
{
    for (auto _ : state) {
        Program program;
        if (!benchsupport::CheckOnline(state, program.ConnectAll()))
            return;
        const auto online = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(online - program.firstConnect).count());
    }
}
BENCHMARK(BM_AllOnline)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_StreamingCpu(benchmark::State& state)
{
    Program program;
    if (!benchsupport::CheckOnline(state, program.ConnectAll()))
        return;
    benchsupport::MeasureStreaming(state, gSimulator, program.app.gui, 100, kLiveTickMs, [&] { program.LiveTick(); });
}
BENCHMARK(BM_StreamingCpu)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchsupport::RunBenchmarks(argc, argv, gSimulator, kDevices, RunSimulator); }
