// Values a beam device holds, any of them (not a number, infinite, beyond every range), through
// the array's count rules and the steering of every beam family: no crash, no undefined
// arithmetic, no write beyond the outputs the device has.

#include "models/BeamArray.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr models::ModelFamily kBeamFamilies[] = {models::ModelFamily::KELO3JUV, models::ModelFamily::Morra,
                                                  models::ModelFamily::VORQ};

// One array per family, kept from run to run as a handler keeps its calculators.
models::BeamArray& ArrayOf(size_t family)
{
    static std::unique_ptr<models::BeamArray> arrays[std::size(kBeamFamilies)];
    if (!arrays[family])
        arrays[family] = std::make_unique<models::BeamArray>(*models::TraitsOf(kBeamFamilies[family]).beam);
    return *arrays[family];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kHeader = 2;
    if (size < kHeader)
        return 0;
    models::BeamArray& array = ArrayOf(data[0] % std::size(kBeamFamilies));
    const int outputs = data[1] % 72;
    std::vector<uint32_t> words;
    for (size_t at = kHeader; at + 4 <= size; at += 4) {
        uint32_t word = 0;
        std::memcpy(&word, data + at, 4);
        words.push_back(word);
    }
    if (words.empty())
        return 0;
    // Each object holds one of the words; a word with all high bits set stands for an object the
    // device does not have.
    const auto word = [&](int id, int sid) -> std::optional<uint32_t> {
        const uint32_t w = words[size_t(id * 31 + sid) % words.size()];
        if ((w >> 24) == 0xFF)
            return std::nullopt;
        return w;
    };
    const auto ints = [&](int id, int sid) -> std::optional<int> {
        const std::optional<uint32_t> w = word(id, sid);
        return w ? std::optional<int>(int32_t(*w)) : std::nullopt;
    };
    const auto floats = [&](int id, int sid) -> std::optional<float> {
        const std::optional<uint32_t> w = word(id, sid);
        if (!w)
            return std::nullopt;
        float value = 0;
        std::memcpy(&value, &*w, sizeof value);
        return value;
    };
    const auto at = [&](size_t k) { return int32_t(words[k % words.size()]); };
    if (const auto counts = models::BeamArray::KeepCounts(at(0), at(1), at(2), outputs))
        if (counts->first < 0 || counts->second < 0 || counts->first + counts->second > outputs)
            std::abort();
    for (const models::BeamWrite& write : array.Steer(ints, floats, outputs))
        if (write.output < 0 || write.output >= outputs)
            std::abort();
    return 0;
}
