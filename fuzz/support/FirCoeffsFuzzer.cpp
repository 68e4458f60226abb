// Feeds arbitrary bytes to one reader of FIR coefficient files (FIR_FORMAT, a libraries::FirFormat
// given by the target): it ends without a crash, and whatever it accepts is a list of finite
// coefficients.

#include "libraries/FirFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<float> coefficients;
    std::string error;
    if (libraries::ReadFirCoefficients(libraries::FirFormat::FIR_FORMAT,
                                       std::string_view(reinterpret_cast<const char*>(data), size), coefficients, error))
        for (const float coefficient : coefficients)
            if (!std::isfinite(coefficient))
                std::abort();
    return 0;
}
