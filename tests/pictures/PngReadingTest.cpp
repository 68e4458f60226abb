// PNGs read straight into the size they are held at: every depth and colour type, in rows or
// interlaced, as 8-bit premultiplied colours; within the memory their coding tells; damaged or
// stopped pictures end the read.

#include "pictures/PictureHeads.h"
#include "pictures/PngReading.h"
#include "support/TestPng.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using pictures::PictureSize;
using test_png::Colour;

constexpr std::array<Colour, 4> kOpaque = {Colour{0xC8C8, 0x1E1E, 0x1E1E}, Colour{0x1E1E, 0xA0A0, 0x3C3C},
                                           Colour{0x2828, 0x4646, 0xC8C8}, Colour{0xE6E6, 0xC8C8, 0x2828}};
// The top right quadrant wholly transparent.
constexpr std::array<Colour, 4> kSeeThrough = {kOpaque[0], Colour{0x1E1E, 0xA0A0, 0x3C3C, 0}, kOpaque[2], kOpaque[3]};

using Quadrants = std::array<std::uint32_t, 4>;
constexpr Quadrants kColours = {0xFFC81E1Eu, 0xFF1EA03Cu, 0xFF2846C8u, 0xFFE6C828u};
constexpr Quadrants kColoursSeeThrough = {0xFFC81E1Eu, 0u, 0xFF2846C8u, 0xFFE6C828u};
constexpr Quadrants kGreys = {0xFFC8C8C8u, 0xFF1E1E1Eu, 0xFF282828u, 0xFFE6E6E6u};

std::string Png(int width, int height, int depth, int colourType, bool interlaced,
                const std::array<Colour, 4>& quadrants = kOpaque)
{
    return test_png::Write(test_png::Quadrants(width, height, depth, colourType, interlaced, quadrants));
}

struct Target {
    explicit Target(PictureSize size) : size(size), pixels(static_cast<std::size_t>(size.width * size.height)) {}
    pictures::PixelRows Rows() { return {pixels.data(), static_cast<std::size_t>(size.width), size}; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * size.width + x)]; }

    PictureSize size;
    std::vector<std::uint32_t> pixels;
};

const std::function<bool()> kNeverStopped = [] { return false; };

pictures::PngRead Read(const std::string& bytes, Target& target, const std::function<bool()>& stopped = kNeverStopped)
{
    return pictures::ReadPng(bytes, pictures::CodingOf(bytes), target.Rows(), stopped);
}

struct DepthCase {
    const char* what;
    int depth;
    int colourType;
    bool interlaced;
    std::array<Colour, 4> written;
    Quadrants read; // premultiplied 0xAARRGGBB
};

// Greys of fewer bits keep the high bits of 200, 30, 40 and 230: of 4 bits 12, 1, 2 and 14, read
// as 204, 17, 34 and 238; of 2 and 1 bits white, black, black, white. A palette of 1 bit indexes
// its first two colours only.
TEST(PngReading, EveryDepthAndColourTypeIsReadAsColoursOf8Bits)
{
    const DepthCase cases[] = {
        {"RGB of 8 bits", 8, PNG_COLOR_TYPE_RGB, false, kOpaque, kColours},
        {"RGB of 16 bits", 16, PNG_COLOR_TYPE_RGB, false, kOpaque, kColours},
        {"RGB of 16 bits, interlaced", 16, PNG_COLOR_TYPE_RGB, true, kOpaque, kColours},
        {"RGBA of 16 bits", 16, PNG_COLOR_TYPE_RGB_ALPHA, false, kSeeThrough, kColoursSeeThrough},
        {"RGBA of 8 bits, interlaced", 8, PNG_COLOR_TYPE_RGB_ALPHA, true, kSeeThrough, kColoursSeeThrough},
        {"grey of 8 bits", 8, PNG_COLOR_TYPE_GRAY, false, kOpaque, kGreys},
        {"grey of 16 bits", 16, PNG_COLOR_TYPE_GRAY, false, kOpaque, kGreys},
        {"grey of 4 bits", 4, PNG_COLOR_TYPE_GRAY, false, kOpaque,
         {0xFFCCCCCCu, 0xFF111111u, 0xFF222222u, 0xFFEEEEEEu}},
        {"grey of 2 bits", 2, PNG_COLOR_TYPE_GRAY, true, kOpaque, {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu}},
        {"grey of 1 bit", 1, PNG_COLOR_TYPE_GRAY, false, kOpaque, {0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0xFFFFFFFFu}},
        {"grey with alpha of 16 bits", 16, PNG_COLOR_TYPE_GRAY_ALPHA, false, kSeeThrough,
         {0xFFC8C8C8u, 0u, 0xFF282828u, 0xFFE6E6E6u}},
        {"palette of 8 bits", 8, PNG_COLOR_TYPE_PALETTE, false, kOpaque, kColours},
        {"palette of 2 bits with a transparent colour, interlaced", 2, PNG_COLOR_TYPE_PALETTE, true, kSeeThrough,
         kColoursSeeThrough},
        {"palette of 1 bit", 1, PNG_COLOR_TYPE_PALETTE, false, kOpaque,
         {kColours[0], kColours[1], kColours[0], kColours[1]}},
    };
    for (const DepthCase& c : cases) {
        const std::string bytes = Png(20, 12, c.depth, c.colourType, c.interlaced, c.written);
        ASSERT_FALSE(bytes.empty()) << c.what;
        // Whole, and at half the size, where each pixel falls within its quadrant.
        for (const PictureSize size : {PictureSize{20, 12}, PictureSize{10, 6}}) {
            Target target(size);
            const pictures::PngRead read = Read(bytes, target);
            ASSERT_EQ(read.outcome, pictures::PngRead::Outcome::Read) << c.what << ": " << read.fault;
            EXPECT_EQ(read.opaque, c.read[1] != 0u) << c.what;
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x) {
                    const int quadrant = (y >= size.height / 2 ? 2 : 0) + (x >= size.width / 2 ? 1 : 0);
                    ASSERT_EQ(target.At(x, y), c.read[static_cast<std::size_t>(quadrant)])
                        << c.what << " at " << x << ", " << y << " of " << size.width;
                }
        }
    }
}

// A PNG of 16 bits a channel of 6000 x 4000 pixels (144 MB of rows) is read into 600 x 400
// holding no more in libpng than two of its rows at 8 bytes a pixel and its own state: 2 x (6000
// x 8 + 64) + 131,072 = 227,200 bytes.
TEST(PngReading, ALargePictureIsReadWithinItsRows)
{
    const std::string bytes = Png(6000, 4000, 16, PNG_COLOR_TYPE_RGB, false);
    Target target({600, 400});
    const pictures::PngRead read = Read(bytes, target);
    ASSERT_EQ(read.outcome, pictures::PngRead::Outcome::Read) << read.fault;
    EXPECT_LE(read.decoderBytes, 227200u);
    EXPECT_GE(read.decoderBytes, 2u * 6000u * 8u) << "its rows are counted";
    EXPECT_EQ(target.At(0, 0), kColours[0]);
    EXPECT_EQ(target.At(599, 399), kColours[3]);
}

// Text, colour profiles and the like are skipped unread: a compressed comment of 64 MB of blanks
// (some 64 KB in the file) takes nothing.
TEST(PngReading, WhatAPictureTellsBesidesItsPixelsIsSkippedUnread)
{
    test_png::Spec spec = test_png::Quadrants(20, 12, 8, PNG_COLOR_TYPE_RGB, false, kOpaque);
    spec.comment = std::string(64 << 20, ' ');
    const std::string bytes = test_png::Write(spec);
    ASSERT_LT(bytes.size(), 1u << 20);
    Target target({20, 12});
    const pictures::PngRead read = Read(bytes, target);
    ASSERT_EQ(read.outcome, pictures::PngRead::Outcome::Read) << read.fault;
    EXPECT_LE(read.decoderBytes, pictures::PngDecoderBytes(20));
    EXPECT_EQ(target.At(19, 11), kColours[3]);
}

// Image data that goes on past the last row is left unread: a zlib stream of 200 MB of zeros more
// (some 200 KB in the file) after the rows of pictures in rows and interlaced, also of passes
// without columns (1 and 4 pixels wide) or rows (1 high). libpng reads the file in steps of 8 KiB
// (its image data buffer), so it reads the signature, the header and the rows' chunk and at most
// one step past the rows: well under 32 KiB, where it had read the whole file.
TEST(PngReading, DataPastTheLastRowIsNotRead)
{
    struct TailCase {
        const char* what;
        int width;
        int height;
        int colourType;
        bool interlaced;
    };
    const TailCase cases[] = {
        {"RGB in rows, 64 x 64", 64, 64, PNG_COLOR_TYPE_RGB, false},
        {"RGBA interlaced, 63 x 61", 63, 61, PNG_COLOR_TYPE_RGB_ALPHA, true},
        {"RGB interlaced, 4 x 1", 4, 1, PNG_COLOR_TYPE_RGB, true},
        {"RGB interlaced, 1 x 1", 1, 1, PNG_COLOR_TYPE_RGB, true},
        {"palette interlaced, 1 x 9", 1, 9, PNG_COLOR_TYPE_PALETTE, true},
    };
    for (const TailCase& c : cases) {
        const std::string bytes = test_png::WithZerosPastRows(Png(c.width, c.height, 8, c.colourType, c.interlaced), 200);
        ASSERT_GT(bytes.size(), 200000u) << c.what;
        Target target({c.width, c.height});
        const pictures::PngRead read = Read(bytes, target);
        ASSERT_EQ(read.outcome, pictures::PngRead::Outcome::Read) << c.what << ": " << read.fault;
        EXPECT_LT(read.bytesRead, 32768u) << c.what;
        EXPECT_EQ(target.At(c.width - 1, c.height - 1), kColours[3]) << c.what;
        if (c.width > 1 && c.height > 1) {
            EXPECT_EQ(target.At(0, 0), kColours[0]) << c.what;
        }
    }
}

// A picture cut short, one whose header is damaged, one whose head tells another size than the
// target can take, and one no longer wanted end the read; the target holds nothing of them.
TEST(PngReading, ADamagedOrUnwantedPictureEndsTheRead)
{
    const std::string whole = Png(64, 64, 8, PNG_COLOR_TYPE_RGB, false);
    std::string headerDamaged = whole;
    headerDamaged[29] = static_cast<char>(headerDamaged[29] ^ 0x01); // a byte of its header's CRC
    struct EndCase {
        const char* what;
        std::string bytes;
        PictureSize target;
        pictures::PngRead::Outcome outcome;
    };
    const EndCase cases[] = {
        {"cut short", whole.substr(0, whole.size() / 2), {64, 64}, pictures::PngRead::Outcome::Damaged},
        {"its header damaged", headerDamaged, {64, 64}, pictures::PngRead::Outcome::Damaged},
        {"larger than the picture", whole, {65, 64}, pictures::PngRead::Outcome::Damaged},
    };
    for (const EndCase& c : cases) {
        Target target(c.target);
        const pictures::PngRead read = Read(c.bytes, target);
        EXPECT_EQ(read.outcome, c.outcome) << c.what;
        EXPECT_FALSE(read.fault.empty()) << c.what;
    }
    int reads = 0;
    Target target({64, 64});
    const pictures::PngRead stopped = Read(whole, target, [&reads] { return ++reads > 3; });
    EXPECT_EQ(stopped.outcome, pictures::PngRead::Outcome::Stopped);
    EXPECT_EQ(reads, 4) << "it ends at the read after it is no longer wanted";
}

} // namespace

// A grey PNG in rows whose pixels do not compress: the value of pixel (x, y) is a hash of both.
std::string NoisyGreyPng(int width, int height)
{
    return test_png::WriteRows(width, height, 8, PNG_COLOR_TYPE_GRAY, false, [width](int y) {
        std::vector<png_byte> row(static_cast<std::size_t>(width));
        for (int x = 0; x < width; ++x) {
            std::uint32_t hash = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
            hash ^= hash >> 15;
            hash *= 0x2C1B3C6Du;
            hash ^= hash >> 12;
            row[static_cast<std::size_t>(x)] = static_cast<png_byte>(hash >> 24);
        }
        return row;
    });
}

// A corner is read as it is, pixel for pixel: 40 x 8 of 64 x 4096 pixels (quadrants split at
// column 32 and row 2048) holds 32 columns of the top left colour and 8 of the top right, in rows
// and interlaced. A picture in rows is read only down to the corner's last row: of a 1 MB picture
// of 256 x 4096 pixels, 8 rows and at most one step of libpng's reads (8 KiB) past them.
TEST(PngReading, ACornerIsReadAsItIsDownToItsLastRow)
{
    for (const bool interlaced : {false, true}) {
        const std::string bytes = Png(64, 4096, 8, PNG_COLOR_TYPE_RGB, interlaced);
        Target target({40, 8});
        const pictures::PngRead read = pictures::ReadPngCorner(bytes, pictures::CodingOf(bytes), target.Rows(), kNeverStopped);
        ASSERT_EQ(read.outcome, pictures::PngRead::Outcome::Read) << interlaced << ": " << read.fault;
        EXPECT_TRUE(read.opaque);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(target.At(x, y), kColours[x < 32 ? 0 : 1]) << interlaced << " at " << x << ", " << y;
    }
    const std::string noisy = NoisyGreyPng(256, 4096);
    ASSERT_GT(noisy.size(), 1000000u);
    Target corner({255, 8});
    const pictures::PngRead read = pictures::ReadPngCorner(noisy, pictures::CodingOf(noisy), corner.Rows(), kNeverStopped);
    ASSERT_EQ(read.outcome, pictures::PngRead::Outcome::Read) << read.fault;
    EXPECT_LT(read.bytesRead, 32768u);
}
