// Feeds arbitrary text to the reader of JSON FIR filter descriptions: it ends without a crash
// (deep nesting included), and whatever it accepts is a list of finite coefficients.

#include "libraries/FirFile.h"
#include "libraries/FirJson.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<float> coefficients;
    std::string error;
    if (libraries::ReadFirCoefficients(libraries::FirFormat::Json, text, coefficients, error))
        for (const float coefficient : coefficients)
            if (!std::isfinite(coefficient))
                std::abort();
    libraries::FirJsonPreset preset;
    libraries::FirCoefSet set;
    if (preset.ParseJson(text) && preset.GetFirstEnabledCoefs(set) && !set.enable)
        std::abort();
    return 0;
}
