// Live status answers of a device, of any length and content, through the decoder of every
// family (RWB with any channel counts), and packed selector values both ways: no crash, no
// undefined arithmetic, no read past the answer.

#include "models/LiveStatusDecoder.h"
#include "models/PackedSelectors.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kHeader = 4;
    if (size < kHeader)
        return 0;
    const models::ModelFamily family = models::kAllFamilies[data[0] % std::size(models::kAllFamilies)];
    const int sid = 100 + data[1] % 6;
    const models::LiveStatusDecoder decoder(family, data[2] % 32, data[3] % 32);
    std::vector<int> ints;
    std::vector<float> floats;
    for (size_t at = kHeader; at + 4 <= size; at += 4) {
        int32_t word = 0;
        float reading = 0;
        std::memcpy(&word, data + at, 4);
        std::memcpy(&reading, data + at, 4);
        ints.push_back(word);
        floats.push_back(reading);
    }
    decoder.DecodeInts(sid, ints);
    decoder.DecodeFloats(floats);
    for (int word : ints) {
        models::UnpackSelectors(70 + (word & 3), word);
        models::PackSelector(14 + (uint32_t(word) >> 28) % 13, word, ~word);
    }
    return 0;
}
