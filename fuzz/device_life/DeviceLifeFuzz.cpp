// Steps of a device and its link in any order (links up and down, serials, loads answered with
// values or errors, Reloads, readings, unconfirmed presets, time): the life keeps its promises
// after every one; a broken promise stops the run.

#include "LifeModel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lifemodel::LifeWorld world;
    for (size_t at = 0; at < size; ++at) {
        const auto step = static_cast<lifemodel::Step>(data[at] % lifemodel::kSteps);
        if (const auto broken = world.Run(step, 1 + data[at] / lifemodel::kSteps % 10)) {
            std::fprintf(stderr, "step %zu: %s\n", at, broken->c_str());
            std::abort();
        }
    }
    return 0;
}
