/*
 * Holds one flag per pixel, row by row, beside two flags for the whole bitmap; Begin sizes and
 * resets them.
 */
#include "maths/BitmapEdits.h"

#include <cstddef>

namespace maths {

void BitmapEdits::Begin(int width, int height)
{
    width_ = width;
    height_ = height;
    set_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
    every_ = false;
    inverted_ = false;
}

void BitmapEdits::Pixel(int x, int y)
{
    if (x >= 0 && y >= 0 && x < width_ && y < height_)
        set_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)] = true;
}

bool BitmapEdits::IsSet(int x, int y) const
{
    // every_ answers without the pixel flags, and the bounds test must come before the index
    // below, which relies on it.
    if (every_ || x < 0 || y < 0 || x >= width_ || y >= height_)
        return true;
    return set_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)];
}

} // namespace maths
