#pragma once

// What decoding a picture takes in memory, told from the head of its encoded bytes. A PNG stored
// in rows and a JPEG stored sequentially decode at any size a few rows at a time: besides the
// picture they make, a JPEG decodes at the nearest eighth of its size above it first and is scaled
// from there. An interlaced PNG, and a picture of any other format, is decoded whole before it is
// scaled; a progressive JPEG keeps the coefficients of the whole picture (two bytes for each, 64
// for each block of 8 x 8 of every component at its sampling) while its scans come in. A decode is
// refused when the part that does not shrink with the size it decodes at passes what one decode
// may take.

#include "rack/HeldPictureSize.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace rack {

struct PictureCoding {
    enum class Kind { Rows, Interlaced, JpegSequential, JpegProgressive, Whole };
    struct Sampling {
        int horizontal = 1;
        int vertical = 1;
    };

    Kind kind = Kind::Whole;
    int bytesPerPixel = 4;               // as a picture decoded whole is made
    int components = 0;                  // of a JPEG, with their sampling
    std::array<Sampling, 4> sampling{};
};

// The coding of encoded bytes: PNG and JPEG from their headers, anything else (or a header that
// does not read) decoded whole.
PictureCoding CodingOf(std::string_view bytes);

struct DecodeCost {
    std::uint64_t picture = 0; // what the picture needs whatever size it is decoded at
    std::uint64_t total = 0;   // with the picture made at the held size and what it is scaled from
};

// What decoding a picture of whole pixels at held takes; a whole size not known (empty) counts as
// the most one decode may take.
DecodeCost CostToDecode(const PictureCoding& coding, PictureSize whole, PictureSize held);

} // namespace rack
