#pragma once

// A picture's coding read from the head of its encoded bytes, as the decoder that reads them reads
// it (PictureCoding tells what decoding it then takes).

#include "pictures/PictureCoding.h"

#include <string_view>

namespace pictures {

// The coding of encoded bytes from their heads: PNG, JPEG, GIF, BMP, PBM, PGM, PPM, XBM, XPM and
// the first picture of an icon or a cursor (which its reader shows); anything else, or a head that
// does not read, untold. A JPEG's segments are read as its decoder reads them, its scans counted
// to the end of its image with what each works through (JpegHead).
PictureCoding CodingOf(std::string_view bytes);

// Whether the bytes begin as a JPEG: its decoder takes room for its coefficients beyond what
// bounds any decoder's picture, so a JPEG whose head does not read is no picture.
bool IsJpeg(std::string_view bytes);

} // namespace pictures
