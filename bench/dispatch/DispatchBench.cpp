// Publishing one value of one object of one device to 1, 10 and 100 subscribers, and
// selecting over a 2000-object list. Counts heap allocations per publish.

#include "model/CDispatchBase.h"
#include "model/CDispatchObject.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {
std::atomic<long> g_allocations{0};
}

// Counting replacements of the global allocation functions; GCC cannot see that they pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace model;

constexpr Obj kGain{10, 0};

class Counter : public CDispatchObject0, public CDispatchObject<int> {
public:
    Counter() : CDispatchObject<int>(this) {}
    ~Counter() override { StopDispatch(); }
    void OnDispatch(int, ObjectO* object, int) override
    {
        benchmark::DoNotOptimize(object);
        ++calls;
    }
    long calls = 0;
};

std::unique_ptr<ObjectList> deviceList(int objects)
{
    auto list = std::make_unique<ObjectList>();
    for (int i = 0; i < objects; ++i) {
        auto object = std::make_unique<ObjectT<int>>(uint16_t(10 + i), 0);
        object->flags = ObjectFlag::readable | ObjectFlag::writeable;
        if (i % 7 == 0)
            object->flags |= ObjectFlag::GROUPING;
        list->Add(std::move(object));
    }
    return list;
}

void BM_PublishValue(benchmark::State& state)
{
    CDispatchBase hub;
    const int32_t device = hub.AddObjectList(deviceList(200));
    std::vector<std::unique_ptr<Counter>> subscribers;
    for (int i = 0; i < state.range(0); ++i) {
        subscribers.push_back(std::make_unique<Counter>());
        subscribers.back()->SetDispatcher(&hub);
        subscribers.back()->Subscribe(device, kGain.id, kGain.sid);
    }
    std::vector<int> value{0};
    const long before = g_allocations.load();
    for (auto _ : state) {
        ++value[0];
        benchmark::DoNotOptimize(hub.PublishValue<int>(device, kGain, value, 0, nullptr));
    }
    state.counters["allocs/publish"] =
        double(g_allocations.load() - before) / double(state.iterations());
    state.counters["calls"] = double(subscribers.front()->calls);
}
BENCHMARK(BM_PublishValue)->Arg(1)->Arg(10)->Arg(100);

// The same with a device-wide subscriber and a global one, as the device handler and the main
// window are.
void BM_PublishValueWithHandlerAndWindow(benchmark::State& state)
{
    CDispatchBase hub;
    const int32_t device = hub.AddObjectList(deviceList(200));
    Counter page, handler, window;
    for (Counter* c : {&page, &handler, &window})
        c->SetDispatcher(&hub);
    page.Subscribe(device, kGain.id, kGain.sid);
    handler.Subscribe(device, 0xFFFF, 0xFFFF);
    window.Subscribe(kAllDevices, 0xFFFF, 0xFFFF);
    std::vector<int> value{0};
    const long before = g_allocations.load();
    for (auto _ : state) {
        ++value[0];
        benchmark::DoNotOptimize(hub.PublishValue<int>(device, kGain, value, 0, &handler));
    }
    state.counters["allocs/publish"] =
        double(g_allocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_PublishValueWithHandlerAndWindow);

// A page's write of one element (SetObjData) in the same set-up, the page the sender: two calls,
// as above. The publication above is its anchor.
void BM_SetObjDataWithHandlerAndWindow(benchmark::State& state)
{
    CDispatchBase hub;
    const int32_t device = hub.AddObjectList(deviceList(200));
    Counter page, handler, window;
    for (Counter* c : {&page, &handler, &window})
        c->SetDispatcher(&hub);
    page.Subscribe(device, kGain.id, kGain.sid);
    handler.Subscribe(device, 0xFFFF, 0xFFFF);
    window.Subscribe(kAllDevices, 0xFFFF, 0xFFFF);
    int value = 0;
    const long before = g_allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(hub.SetObjData<int>(device, kGain, ++value, 0, 0, &page));
    state.counters["allocs/write"] = double(g_allocations.load() - before) / double(state.iterations());
}
BENCHMARK(BM_SetObjDataWithHandlerAndWindow);

void BM_Select2000(benchmark::State& state)
{
    auto list = deviceList(2000);
    for (auto _ : state)
        benchmark::DoNotOptimize(list->Select(int(ObjectFlag::GROUPING), 0, 0));
}
BENCHMARK(BM_Select2000);

// Keeps the time per iteration of every run so the ratio can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.iterations > 0 && run.run_type == Run::RT_Iteration)
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto write = reporter.seconds.find("BM_SetObjDataWithHandlerAndWindow");
    const auto publish = reporter.seconds.find("BM_PublishValueWithHandlerAndWindow");
    if (write != reporter.seconds.end() && publish != reporter.seconds.end() && publish->second > 0)
        std::printf("page write / publication to the same subscribers = %.2f (goal: within 1.5)\n",
                    write->second / publish->second);
    benchmark::Shutdown();
    return 0;
}
