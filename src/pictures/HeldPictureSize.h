#pragma once

// The size a bitmap holds its picture at: the size it is drawn, in device pixels, rounded up to a
// step, so that zooming and resizing decode the picture again only when the drawn size passes a
// step and a held picture is scaled between steps; never larger than the picture itself. A step
// is an eighth of the power of two at or below the side (at least 8 pixels): a held side is at
// most an eighth larger than drawn, and a doubling of the zoom passes eight steps.

#include <cstdint>

namespace pictures {

struct PictureSize {
    int width = 0;
    int height = 0;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const PictureSize&) const = default;
};

inline constexpr std::uint64_t kHeldBytesPerPixel = 4;

// The bytes a picture of this size takes held (4 a pixel); 0 for an empty one.
std::uint64_t HeldBytes(PictureSize size);
// The side drawn over drawn pixels rounded up to its step, at most whole; 0 when either is not
// above 0.
int HeldSide(int drawn, int whole);
// The same for both sides.
PictureSize HeldSize(PictureSize drawn, PictureSize whole);
// held within bytes: unchanged when it fits; otherwise both sides shrink by one factor and then
// down to their steps (at least 1 x 1).
PictureSize FitWithin(PictureSize held, std::uint64_t bytes);

} // namespace pictures
