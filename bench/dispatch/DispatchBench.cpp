// Publishing one value of one object of one device to 1, 10 and 100 subscribers (goals: under
// 40 ns to one subscriber, under 5 ns for each further one), against an indirect call, the least
// a call of a subscriber costs; a page's write of one element against a publication to the same
// subscribers; a device's block of live values published at once against one publication per
// value; and selecting over a 2000-object list against one pass over its flag words.
// Counts heap allocations per publish.

#include "model/CDispatchBase.h"
#include "model/CDispatchObject.h"
#include "RatioReporter.h"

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

// A device's block of 24 live values arriving off the GUI thread, as the live status decoding
// publishes it: each value into its own object, told to the device-wide and global subscribers
// (the handler is the sender). Published at once, against the anchor of one publication each.
constexpr int kBlockValues = 24;

class BlockSetUp {
public:
    BlockSetUp() : device_(hub_.AddObjectList(deviceList(200)))
    {
        for (Counter* c : {&handler_, &window_})
            c->SetDispatcher(&hub_);
        handler_.Subscribe(device_, 0xFFFF, 0xFFFF);
        window_.Subscribe(kAllDevices, 0xFFFF, 0xFFFF);
        for (int i = 0; i < kBlockValues; ++i)
            block_.push_back({Obj(uint16_t(20 + i), 0), 0});
    }
    std::vector<KeyedValue>& Block() { return block_; }
    void PublishEach() { hub_.PublishEach(device_, block_, kOffGui, &handler_); }
    void PublishOneByOne()
    {
        for (const KeyedValue& value : block_) {
            one_[0] = value.value;
            hub_.PublishValue<int>(device_, value.key, one_, kOffGui, &handler_);
        }
    }

private:
    static constexpr int kOffGui = DispatchFlag::SkipObjectSet | DispatchFlag::Force;
    CDispatchBase hub_;
    int32_t device_;
    Counter handler_, window_;
    std::vector<KeyedValue> block_;
    std::vector<int> one_{0};
};

// Rounds in which every value of the block moves, then the block is published.
void PublishBlocks(benchmark::State& state, bool atOnce)
{
    BlockSetUp setUp;
    for (auto _ : state) {
        for (KeyedValue& value : setUp.Block())
            ++value.value;
        atOnce ? setUp.PublishEach() : setUp.PublishOneByOne();
    }
}

void BM_PublishBlockAtOnce(benchmark::State& state) { PublishBlocks(state, true); }
BENCHMARK(BM_PublishBlockAtOnce);

void BM_PublishBlockOneByOne(benchmark::State& state) { PublishBlocks(state, false); }
BENCHMARK(BM_PublishBlockOneByOne);

void BM_Select2000(benchmark::State& state)
{
    auto list = deviceList(2000);
    for (auto _ : state)
        benchmark::DoNotOptimize(list->Select(int(ObjectFlag::GROUPING), 0, 0));
}
BENCHMARK(BM_Select2000);

// Anchor: one call through a function pointer the compiler cannot see through.
[[gnu::noinline]] void Receive(ObjectO* object, long& calls)
{
    benchmark::DoNotOptimize(object);
    ++calls;
}

void BM_IndirectCall(benchmark::State& state)
{
    ObjectT<int> object(kGain.id, kGain.sid);
    void (*volatile receive)(ObjectO*, long&) = Receive;
    long calls = 0;
    for (auto _ : state)
        receive(&object, calls);
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_IndirectCall);

// Anchor: one pass over the flag words of 2000 objects, without building the result.
void BM_FlagPass2000(benchmark::State& state)
{
    auto list = deviceList(2000);
    std::vector<uint32_t> flags;
    for (const ObjectO& object : *list)
        flags.push_back(object.flags);
    for (auto _ : state) {
        int matches = 0;
        for (uint32_t word : flags)
            matches += (word & ObjectFlag::GROUPING) != 0;
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_FlagPass2000);

} // namespace

int main(int argc, char** argv)
{
    benchsupport::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double call = reporter.Seconds("BM_IndirectCall") * 1e9;
    const double one = reporter.Seconds("BM_PublishValue/1") * 1e9;
    const double hundred = reporter.Seconds("BM_PublishValue/100") * 1e9;
    benchsupport::PrintFigure("publish to 1 subscriber", one, "ns", "under 40 ns", "indirect call", call);
    if (one > 0 && hundred > 0)
        benchsupport::PrintFigure("each further subscriber (100 against 1)", (hundred - one) / 99, "ns", "under 5 ns",
                                  "indirect call", call);
    benchsupport::PrintFigure("page write of one element", reporter.Seconds("BM_SetObjDataWithHandlerAndWindow") * 1e9,
                              "ns", "within 1.5 times the anchor", "publication to the same subscribers",
                              reporter.Seconds("BM_PublishValueWithHandlerAndWindow") * 1e9);
    reporter.PrintAgainst("selection over 2000 objects", "BM_Select2000", "BM_FlagPass2000", 5000, "ns");
    benchsupport::PrintFigure("block of 24 live values published at once", reporter.Seconds("BM_PublishBlockAtOnce") * 1e9,
                              "ns", "under the anchor", "one publication per value",
                              reporter.Seconds("BM_PublishBlockOneByOne") * 1e9);
    benchmark::Shutdown();
    return 0;
}
