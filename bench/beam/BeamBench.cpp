// Beam steering: one pass of both beams of a 64-element column, taper included (goal: under
// 100 us; anchor: the two Chebyshev tapers alone); and the road from a user's
// change of the steering angle to the output writes handed to the device link, as a drag of the
// angle produces them (goal: under 1 ms, so that a 60 Hz drag takes under 6 % of a core; anchor:
// the steering pass of the same elements alone).

#include "ModelSimSupport.h"
#include "RatioReporter.h"
#include "maths/BeamSteering.h"
#include "models/BeamArray.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void BM_SteeringPass(benchmark::State& state)
{
    models::BeamArray array(*models::TraitsOf(models::Family::KELO3JUV).beam);
    float angle = 0;
    const int elements = static_cast<int>(state.range(0)); // of each beam
    const int outputs = 2 * elements;                      // the column fills the outputs
    const auto ints = [elements](int id, int sid) {
        if (id == 15 && sid == 21)
            return 2 * elements;
        return sid == 16 || sid == 26 ? elements : 0;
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
        writes = array.Steer(ints, floats, outputs).size();
        benchmark::DoNotOptimize(writes);
    }
    // A delay and a gain for every element: a pass that steers nothing measures nothing.
    if (writes != size_t(2 * outputs))
        state.SkipWithError("the steering pass wrote too little");
    state.counters["writes"] = double(writes);
}
BENCHMARK(BM_SteeringPass)->Arg(32)->Arg(8)->Unit(benchmark::kMicrosecond);

// Anchor: the Chebyshev tapers of two beams of 32 elements alone, the bulk of a pass.
void BM_TwoTapers(benchmark::State& state)
{
    std::vector<float> taper(32);
    float sideLobeDb = 20;
    for (auto _ : state) {
        sideLobeDb = sideLobeDb > 40 ? 20 : sideLobeDb + 0.5f;
        for (int beam = 0; beam < 2; ++beam)
            maths::ChebyshevTaper(taper.data(), static_cast<int>(taper.size()), sideLobeDb);
        benchmark::DoNotOptimize(taper.data());
    }
}
BENCHMARK(BM_TwoTapers)->Unit(benchmark::kMicrosecond);

// A Morra master of 16 elements in two beams of 8: every angle change publishes 16 delays and 16
// gains, which the handler's callback writes towards the device.
// The array's settings as the drags below start from.
void SetUpMaster(model::CDispatchBase& hub, int devid)
{
    hub.PublishValue<int>(devid, model::Obj(15, 21), {16}, 0, nullptr);
    hub.PublishValue<float>(devid, model::Obj(16, 17), {0.86f}, 0, nullptr);
    hub.PublishValue<float>(devid, model::Obj(16, 27), {0.86f}, 0, nullptr);
    hub.PublishValue<float>(devid, model::Obj(16, 13), {20.0f}, 0, nullptr);
    hub.PublishValue<float>(devid, model::Obj(16, 23), {20.0f}, 0, nullptr);
    hub.PublishValue<int>(devid, model::Obj(16, 26), {8}, 0, nullptr);
    hub.PublishValue<int>(devid, model::Obj(16, 16), {8}, 0, nullptr);
}

void BM_AngleDragRoad(benchmark::State& state)
{
    fakes::FakeApp app{1};
    model::CDispatchBase hub;
    auto handler = modeltests::MakeDescribedHandler(115, hub, app);
    const int devid = handler->GetDeviceKey();
    SetUpMaster(hub, devid);
    float angle = 0;
    for (auto _ : state) {
        angle = angle > 40 ? -40 : angle + 0.5f;
        hub.PublishValue<float>(devid, model::Obj(16, 12), {angle}, 0, nullptr);
    }
    state.SetLabel("60 Hz drag costs 60 x this per second");
}
BENCHMARK(BM_AngleDragRoad)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunAndPrint(argc, argv, [](const benchsupport::RatioReporter& reporter) {
        reporter.PrintAgainst("steering pass of both beams of a 64-element column", "BM_SteeringPass/32", "BM_TwoTapers",
                              100, "us");
        reporter.PrintAgainst("angle change to output writes, two beams of 8", "BM_AngleDragRoad", "BM_SteeringPass/8",
                              1000, "us");
    });
}
