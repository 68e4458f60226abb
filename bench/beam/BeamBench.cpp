// Beam steering: one pass of both beams of a 64-element array, taper included; and the road from
// a user's change of the steering angle to the output writes handed to the device link, as a
// drag of the angle produces them.

#include "ModelSimSupport.h"
#include "models/BeamArray.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SteeringPass(benchmark::State& state)
{
    models::BeamArray array(*models::TraitsOf(models::Family::KELO3JUV).beam);
    float angle = 0;
    const auto ints = [](int id, int sid) {
        if (id == 15 && sid == 21)
            return 128;
        return sid == 16 || sid == 26 ? 64 : 0;
    };
    const auto floats = [&angle](int, int sid) {
        if (sid == 17 || sid == 27)
            return 6.4f;
        if (sid == 13 || sid == 23)
            return 10.0f;
        return angle;
    };
    size_t writes = 0;
    for (auto _ : state) {
        angle = angle > 40 ? -40 : angle + 0.5f;
        writes = array.Steer(ints, floats).size();
        benchmark::DoNotOptimize(writes);
    }
    state.counters["writes"] = double(writes);
}
BENCHMARK(BM_SteeringPass)->Unit(benchmark::kMicrosecond);

// A Morra master of 16 elements in two beams of 8: every angle change publishes 16 delays and 16
// gains, which the handler's callback writes towards the device.
void BM_AngleDragRoad(benchmark::State& state)
{
    fakes::FakeApp app{1};
    model::CDispatchBase hub;
    auto handler = modeltests::MakeDescribedHandler(115, hub, app);
    const int devid = handler->GetDeviceKey();
    hub.PublishValue<int>(devid, model::Obj(15, 21), {16}, 0, nullptr);
    hub.PublishValue<float>(devid, model::Obj(16, 17), {0.86f}, 0, nullptr);
    hub.PublishValue<float>(devid, model::Obj(16, 27), {0.86f}, 0, nullptr);
    hub.PublishValue<float>(devid, model::Obj(16, 13), {20.0f}, 0, nullptr);
    hub.PublishValue<float>(devid, model::Obj(16, 23), {20.0f}, 0, nullptr);
    hub.PublishValue<int>(devid, model::Obj(16, 26), {8}, 0, nullptr);
    hub.PublishValue<int>(devid, model::Obj(16, 16), {8}, 0, nullptr);
    float angle = 0;
    for (auto _ : state) {
        angle = angle > 40 ? -40 : angle + 0.5f;
        hub.PublishValue<float>(devid, model::Obj(16, 12), {angle}, 0, nullptr);
    }
    state.SetLabel("60 Hz drag costs 60 x this per second");
}
BENCHMARK(BM_AngleDragRoad)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
