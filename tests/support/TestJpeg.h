#pragma once

// JPEG bytes made for the tests with libjpeg, in colours Qt does not write: a CMYK picture of a
// left and a right half, sequential or progressive; a grey picture of one shade in the progression
// libjpeg makes, and such a picture with one of its scans sent again and again.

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

inline std::string WriteGrey(int width, int height, std::uint8_t shade)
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
    compress.input_components = 1;
    compress.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&compress);
    jpeg_simple_progression(&compress);
    jpeg_start_compress(&compress, TRUE);
    const std::vector<JSAMPLE> row(static_cast<std::size_t>(width), shade);
    while (compress.next_scanline < compress.image_height) {
        JSAMPROW rows[] = {const_cast<JSAMPLE*>(row.data())};
        jpeg_write_scanlines(&compress, rows, 1);
    }
    jpeg_finish_compress(&compress);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    std::free(out);
    jpeg_destroy_compress(&compress);
    return bytes;
}

// The JPEG with its last scan (header and data, up to the end of the image) sent `more` times more.
inline std::string WithLastScanRepeated(const std::string& jpeg, int more)
{
    const std::size_t end = jpeg.rfind("\xFF\xD9");
    const std::size_t last = jpeg.rfind("\xFF\xDA", end);
    std::string out = jpeg.substr(0, end);
    const std::string scan = jpeg.substr(last, end - last);
    out.reserve(out.size() + scan.size() * static_cast<std::size_t>(more) + 2);
    for (int i = 0; i < more; ++i)
        out += scan;
    return out + "\xFF\xD9";
}

} // namespace test_jpeg
