#pragma once

// JPEG bytes made for the tests with libjpeg, in colours Qt does not write: a CMYK picture of a
// left and a right half, sequential or progressive.

#include <cstdio>
#include <jpeglib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace test_jpeg {

using Cmyk = std::array<std::uint8_t, 4>;

// Stored as Adobe writes CMYK (inverted: 255 is no ink), which Qt's reader expects.
inline std::string WriteCmyk(int width, int height, Cmyk left, Cmyk right, bool progressive)
{
    jpeg_compress_struct compress{};
    jpeg_error_mgr errors{};
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&compress, &out, &size);
    compress.image_width = static_cast<JDIMENSION>(width);
    compress.image_height = static_cast<JDIMENSION>(height);
    compress.input_components = 4;
    compress.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&compress);
    compress.write_Adobe_marker = TRUE;
    jpeg_set_quality(&compress, 90, TRUE);
    if (progressive)
        jpeg_simple_progression(&compress);
    jpeg_start_compress(&compress, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 4);
    for (int x = 0; x < width; ++x)
        for (std::size_t c = 0; c < 4; ++c)
            row[static_cast<std::size_t>(x) * 4 + c] = static_cast<JSAMPLE>(255 - (x < width / 2 ? left : right)[c]);
    while (compress.next_scanline < compress.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&compress, rows, 1);
    }
    jpeg_finish_compress(&compress);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    jpeg_destroy_compress(&compress);
    return bytes;
}

} // namespace test_jpeg
