#include "pictures/AreaScaler.h"

namespace pictures {

namespace {

constexpr int kChannels = 4;

std::uint32_t Bin(std::uint64_t at, std::uint64_t whole, std::uint64_t target)
{
    return static_cast<std::uint32_t>(at * target / whole);
}

// A target larger than the picture (which Fits refuses) leaves pixels without a pixel of the
// picture: transparent.
std::uint32_t Average(std::uint64_t sum, std::uint64_t count)
{
    return count == 0 ? 0 : static_cast<std::uint32_t>((sum + count / 2) / count);
}

} // namespace

bool AreaScaler::Fits(PictureSize whole, PictureSize target)
{
    return !whole.IsEmpty() && !target.IsEmpty() && target.width <= whole.width && target.height <= whole.height;
}

std::uint64_t AreaScaler::BytesFor(int heldWidth)
{
    return static_cast<std::uint64_t>(heldWidth) * (sizeof(std::uint32_t) + kChannels * sizeof(std::uint64_t));
}

AreaScaler::AreaScaler(PictureSize whole, PixelRows target)
    : whole_(whole), target_(target), columns_(static_cast<std::size_t>(target.size.width)),
      sums_(static_cast<std::size_t>(target.size.width) * kChannels)
{
    for (int x = 0; x < whole.width; ++x)
        ++columns_[Bin(static_cast<std::uint64_t>(x), static_cast<std::uint64_t>(whole.width),
                       static_cast<std::uint64_t>(target.size.width))];
}

// The columns on a target column follow one another: each run is summed on its own first.
void AreaScaler::AddRow(const std::uint32_t* pixels)
{
    if (row_ >= whole_.height)
        return;
    const auto onTarget = static_cast<int>(Bin(static_cast<std::uint64_t>(row_),
                                               static_cast<std::uint64_t>(whole_.height),
                                               static_cast<std::uint64_t>(target_.size.height)));
    if (onTarget != targetRow_)
        writeTargetRow();
    targetRow_ = onTarget;
    std::uint64_t* sum = sums_.data();
    for (const std::uint32_t run : columns_) {
        std::uint64_t alpha = 0, red = 0, green = 0, blue = 0;
        for (const std::uint32_t* end = pixels + run; pixels != end; ++pixels) {
            const std::uint32_t pixel = *pixels;
            alpha += pixel >> 24;
            red += (pixel >> 16) & 0xFF;
            green += (pixel >> 8) & 0xFF;
            blue += pixel & 0xFF;
        }
        sum[0] += alpha;
        sum[1] += red;
        sum[2] += green;
        sum[3] += blue;
        sum += kChannels;
    }
    ++rowsSummed_;
    if (++row_ == whole_.height)
        writeTargetRow();
}

// Each picture row lands on one target row, and the target rows follow one another without a gap
// (the target is no taller than the picture).
void AreaScaler::writeTargetRow()
{
    std::uint32_t* out = target_.Row(targetRow_);
    for (std::size_t column = 0; column < columns_.size(); ++column) {
        const std::uint64_t count = std::uint64_t(columns_[column]) * static_cast<std::uint64_t>(rowsSummed_);
        std::uint64_t* sum = &sums_[column * kChannels];
        const std::uint32_t alpha = Average(sum[0], count);
        opaque_ = opaque_ && alpha == 0xFF;
        out[column] = alpha << 24 | Average(sum[1], count) << 16 | Average(sum[2], count) << 8 | Average(sum[3], count);
        sum[0] = sum[1] = sum[2] = sum[3] = 0;
    }
    rowsSummed_ = 0;
}

} // namespace pictures
