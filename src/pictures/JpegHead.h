#pragma once

// A JPEG's coding from its head, its segments read as its decoder reads them (JpegSegments): the
// frame (its size, its components and their sampling, Huffman or arithmetic coding, sequential or
// progressive), then every scan up to the end of the image with what its decoder works through: the
// blocks of 8 x 8 it visits (a scan of one component its blocks, an interleaved scan its
// components' blocks in every MCU), the coefficients of its band in each of them (a sequential scan
// all 64, a progressive one those from its first to its last, 1 for the DC band) and the bytes of
// its coded data.

#include "pictures/PictureCoding.h"

#include <string_view>

namespace pictures {

// The coding of bytes that begin as a JPEG; untold where no frame the decoder takes comes before
// the first scan.
PictureCoding JpegHeadOf(std::string_view bytes);

} // namespace pictures
