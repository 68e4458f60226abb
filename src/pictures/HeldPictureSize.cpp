#include "pictures/HeldPictureSize.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace pictures {

namespace {

constexpr int kSmallestStep = 8;

int StepOf(int side)
{
    const auto power = static_cast<int>(std::bit_floor(static_cast<unsigned>(side)));
    return std::max(kSmallestStep, power / 8);
}

int StepUp(int side)
{
    const int step = StepOf(side);
    return (side + step - 1) / step * step;
}

// A side below the smallest step stays as it is.
int StepDown(int side)
{
    const int step = StepOf(side);
    return side < step ? side : side / step * step;
}

} // namespace

std::uint64_t HeldBytes(PictureSize size)
{
    if (size.IsEmpty())
        return 0;
    return static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height) * kHeldBytesPerPixel;
}

int HeldSide(int drawn, int whole)
{
    if (drawn <= 0 || whole <= 0)
        return 0;
    return drawn >= whole ? whole : std::min(whole, StepUp(drawn));
}

PictureSize HeldSize(PictureSize drawn, PictureSize whole)
{
    return {HeldSide(drawn.width, whole.width), HeldSide(drawn.height, whole.height)};
}

PictureSize FitWithin(PictureSize held, std::uint64_t bytes)
{
    if (held.IsEmpty() || HeldBytes(held) <= bytes)
        return held;
    // A side that lands on a whole number stays on it whatever the rounding of the factor.
    constexpr double kRounding = 1e-6;
    const double factor = std::sqrt(static_cast<double>(bytes) / static_cast<double>(HeldBytes(held)));
    PictureSize fitted{StepDown(std::max(1, static_cast<int>(held.width * factor + kRounding))),
                       StepDown(std::max(1, static_cast<int>(held.height * factor + kRounding)))};
    // The factor is rounded: the longer side gives a step more where the product still passes.
    while (HeldBytes(fitted) > bytes && (fitted.width > 1 || fitted.height > 1)) {
        int& longer = fitted.width >= fitted.height ? fitted.width : fitted.height;
        longer = std::max(1, StepDown(longer - 1));
    }
    return fitted;
}

} // namespace pictures
