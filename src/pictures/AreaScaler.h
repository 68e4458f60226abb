#pragma once

// A picture scaled down as its rows come in, top to bottom: each pixel of the smaller size is the
// average of the pixels of the picture that fall on it (each pixel of the picture falls on one:
// column x on x * width / whole width, and rows alike), colours premultiplied by their alpha. It
// keeps one row of sums, so a picture of any height is scaled within memory for its width
// (BytesFor). Pixels are 0xAARRGGBB words, premultiplied, as a picture held for drawing keeps
// them. Made and used on one thread.

#include "pictures/HeldPictureSize.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pictures {

// Rows of pixels the scaler writes: size.height rows of size.width pixels, stride pixels apart.
struct PixelRows {
    std::uint32_t* first = nullptr;
    std::size_t stride = 0;
    PictureSize size;

    std::uint32_t* Row(int y) const { return first + static_cast<std::size_t>(y) * stride; }
};

// The rows a picture decoded whole is converted in, a strip at a time, as it is scaled.
inline constexpr int kScaledStripRows = 16;

class AreaScaler {
public:
    // Scales a picture of whole into target, which is nowhere larger (Fits).
    AreaScaler(PictureSize whole, PixelRows target);

    static bool Fits(PictureSize whole, PictureSize target);
    // What scaling a picture to held pixels wide takes, whatever its own width.
    static std::uint64_t BytesFor(int heldWidth);

    // The next row of the picture: whole.width premultiplied pixels. Rows past the last are ignored.
    void AddRow(const std::uint32_t* pixels);
    // Every row of the picture came in, and every row of the target is written.
    bool IsDone() const { return row_ == whole_.height; }
    // Every pixel written is opaque.
    bool IsOpaque() const { return opaque_; }

private:
    void writeTargetRow();

    PictureSize whole_;
    PixelRows target_;
    std::vector<std::uint32_t> columns_; // the columns of the picture on each target column, in turn
    std::vector<std::uint64_t> sums_;    // alpha, red, green, blue of each target column
    int row_ = 0;                        // the next row of the picture
    int targetRow_ = 0;                  // the target row the sums are for
    int rowsSummed_ = 0;
    bool opaque_ = true;
};

} // namespace pictures
