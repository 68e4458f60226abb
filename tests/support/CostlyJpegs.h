#pragma once

// JPEGs whose decoding takes far more than their size or their blocks tell, written with libjpeg:
// arithmetic-coded pictures whose refinement scans decode every coefficient of their band with or
// without data, one written by libjpeg's own encoder in a legal progression of many scans, one
// whose coded data makes every coefficient as large as it gets; and pictures flooded with the
// segments Qt's reader keeps.

#include "support/TestJpeg.h"

#include <cstdint>
#include <string>
#include <vector>

namespace costly_jpeg {

// side x side grey (a multiple of 8), arithmetic-coded: a DC scan, an AC scan that makes every
// coefficient non-zero (each 2, sent at a point transform of 1), then `refinements` refinement
// scans of the whole band holding no data at all.
inline std::string RefinedWithoutData(int side, int refinements)
{
    const std::string jpeg = test_jpeg::WriteCoefficients(side, side, true, {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 1}},
                                                          [](int, int, int k) { return k == 0 ? 0 : 2; });
    return test_jpeg::WithEmptyScans(jpeg, refinements, 1, 63, 1, 0);
}

// side x side grey written from pixels by libjpeg's encoder, arithmetic-coded in a legal
// progression of 12 scans: the DC, the AC band at a point transform of 10, then its 10
// refinements down to 0.
inline std::string TwelveScans(int side)
{
    std::vector<jpeg_scan_info> script = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 10}};
    for (int bit = 10; bit > 0; --bit)
        script.push_back({1, {0}, 1, 63, bit, bit - 1});
    std::vector<JSAMPLE> row(static_cast<std::size_t>(side));
    for (std::size_t x = 0; x < row.size(); ++x)
        row[x] = static_cast<JSAMPLE>(x * 256 / row.size()); // a ramp from black to white
    return test_jpeg::Compress(side, side, 1, JCS_GRAYSCALE, row, [&script](jpeg_compress_struct& compress) {
        compress.arith_code = TRUE;
        compress.scan_info = script.data();
        compress.num_scans = static_cast<int>(script.size());
    });
}

// side x side grey (a multiple of 8), arithmetic-coded in one sequential scan whose every AC
// coefficient is 16,383, far more than pictures of 8 bits make: each takes its sign and some 30
// decisions of its magnitude, and some 7 bits of coded data.
inline std::string LargeCoefficients(int side)
{
    return test_jpeg::WriteCoefficients(side, side, true, {}, [](int, int, int k) { return k == 0 ? 0 : 16383; });
}

} // namespace costly_jpeg
