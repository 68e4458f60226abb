#pragma once

// What decoding a picture makes and takes in memory, told from the head of its encoded bytes, by
// the decoder that reads it. A PNG is read by PngReading: one stored in rows a row at a time into
// the size it is held at, whatever its depth and colours; one stored in passes whole at 4 bytes a
// pixel. A JPEG decodes at the nearest eighth of its size above the size it is held at (a
// progressive one, or a sequential one whose first scan holds fewer than all its components, keeps
// the coefficients of the whole picture meanwhile: two bytes each, 64 for each block of 8 x 8 of
// every component at its sampling) and is scaled from there. A GIF decodes
// whole at the size of its logical screen, not of its frame (where the screen is 0, the frame's
// right and bottom edges), and keeps a second copy of what its first frame covers when that frame
// restores what lay under it. A BMP, a PBM, PGM or PPM, an XBM or an XPM, and the bitmap of an
// icon or a cursor, decode whole by a reader that takes room for 4 bytes a pixel, whatever depth it
// makes (Qt's); the PNG in an icon or a cursor is read as a PNG. A picture of any other format tells
// its size only once decoded: it takes what its decoder may make at most. A decode is refused when the part that does not shrink
// with the size it decodes at passes what one decode may take.

#include "pictures/HeldPictureSize.h"
#include "pictures/PictureBounds.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pictures {

struct PictureCoding {
    enum class Kind { PngRows, PngInterlaced, JpegSequential, JpegProgressive, Gif, Whole, Untold };
    struct Sampling {
        int horizontal = 1;
        int vertical = 1;
    };

    Kind kind = Kind::Untold;
    PictureSize size;                     // the picture its decoder makes; empty when untold
    int components = 0;                   // of a JPEG, with their sampling
    std::array<Sampling, 4> sampling{};
    bool keepsCoveredArea = false;        // of a GIF whose first frame restores what it covers
    std::size_t from = 0;                 // where the picture its decoder reads begins: after an
    std::size_t length = std::string_view::npos; // icon's directory; and its length
    int scans = 0;                        // of a JPEG, up to the end of its image
    std::uint64_t blocks = 0;             // of a JPEG: its components' blocks of 8 x 8 over its MCUs
    std::uint64_t blockVisits = 0;        // of a JPEG: the blocks of 8 x 8 its scans visit together
    std::uint64_t coefficients = 0;       // of a JPEG: those of each scan's band in every block it visits
    std::uint64_t codedBytes = 0;         // of a JPEG: its scans' coded data
    bool arithmetic = false;              // of a JPEG whose scans are arithmetic-coded
    bool keepsCoefficients = false;       // of a JPEG read in several passes: progressive, or
                                          // sequential with a first scan of fewer than all components

    bool IsTold() const { return kind != Kind::Untold; }
};

// The most scans a JPEG of the coding can need: a progressive one sends each of the 64
// coefficients of each component in a scan of its own at most, and each of its bits at most once
// (a point transform of 0 to 13: 14 bits); a sequential one sends each component once. The decoder
// works through every scan a file holds, each over the whole picture: one with more is refused.
int MostScansNeeded(const PictureCoding& coding);

// The most blocks of 8 x 8 the scans of a JPEG may visit together, each scan over every block of
// its components: what its decoder's work grows with, however few bits a scan holds (a scan that
// decodes nearly nothing takes 30 to 75 ns a block on this machine, the more the busier it is).
// The largest progressive picture the decode bound takes keeps 1 Mi blocks (128 MiB of
// coefficients, 128 bytes a block); libjpeg's progression visits each block of a photograph 6
// times at most (a luma block 6 times, a chroma block 4), cameras' and editors' progressions as
// few, a sequential picture once. The bound is ten visits of every block of the largest picture
// and more, about twice what the progression of the largest photograph visits and far more for
// any smaller one; a picture within it is decoded within about a second.
inline constexpr std::uint64_t kMaxJpegBlockVisits = 12'000'000;
static_assert(kMaxJpegBlockVisits > 10 * (kMaxPictureDecodeBytes / (64 * 2)));

// What decoding an arithmetic-coded JPEG works through, counted in coefficients. Its decoder
// decides every coefficient of a scan's band in every block the scan visits, one binary decision
// or a few, whatever data the scan holds: a refinement scan a correction for each coefficient
// already non-zero, and one that runs out of data goes on with zero bits (11 to 14 ns a
// coefficient on this machine, busy). A coefficient its data makes non-zero takes up to some 30
// decisions more (sign, magnitude and its bits), each of which that data pays for in bits: a byte
// of coded data makes up to about 32 coefficients' work (0.4 to 0.5 us of a busy core a byte at
// the most, 0.15 to 0.35 us in photographs).
inline constexpr std::uint64_t kCodedByteWork = 32;
std::uint64_t ArithmeticWork(const PictureCoding& coding);
// The most work an arithmetic-coded JPEG may take, about a second of a busy core: a photograph of
// 12 megapixels in libjpeg's progression at quality 85 (48 million coefficients, 0.9 MB coded)
// is within it, one at quality 95 (2.6 MB coded) is not. A Huffman-coded scan is bounded by its
// blocks alone (kMaxJpegBlockVisits): once its data runs out, its decoder leaves the blocks left.
inline constexpr std::uint64_t kMaxJpegArithmeticWork = 80'000'000;

struct DecodeCost {
    std::uint64_t picture = 0; // what the picture needs whatever size it is held at
    std::uint64_t total = 0;   // with the picture made at the held size and what it is scaled from
};

// What decoding the picture at held takes. An untold picture takes mostUntold (what its decoder
// may make at most), and is held at most at kMaxOneHeldPictureBytes.
DecodeCost CostToDecode(const PictureCoding& coding, PictureSize held, std::uint64_t mostUntold);

// What PngReading's decoder (libpng) may take for a PNG of this width, besides the rows it is held
// in: its rows at 8 bytes a pixel and its fixed state.
std::uint64_t PngDecoderBytes(int width);

} // namespace pictures
