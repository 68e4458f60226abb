/*
 * Reads from a picture's headers how it is stored, then works out the memory its decoding takes.
 * CodingOf picks the PNG or JPEG reader by signature and the reader fills a PictureCoding;
 * CostToDecode turns that, with the whole and held sizes, into bytes without looking at the
 * encoded data again. A header that fails a check gives the default coding, which is costed as a
 * picture decoded whole at 4 bytes a pixel.
 */
#include "rack/PictureCoding.h"

#include "rack/LayoutBudget.h"

#include <algorithm>
#include <cmath>

namespace rack {

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::size_t kPngInterlaceAt = 28; // in IHDR, after the signature, its length and its name
constexpr std::size_t kPngDepthAt = 24;
constexpr std::uint64_t kCoefficientBytesPerBlock = 64 * 2;
constexpr std::uint64_t kRowBytesPerPixel = 8; // a row of 16-bit RGBA

unsigned Byte(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

PictureCoding PngCoding(std::string_view bytes)
{
    PictureCoding coding;
    // The size check comes first because substr throws past the end and Byte checks nothing; it
    // covers the depth too, which stands before the interlace byte.
    if (bytes.size() <= kPngInterlaceAt || bytes.substr(12, 4) != "IHDR")
        return coding;
    // CostToDecode uses this only for an interlaced PNG; one stored in rows is costed without it.
    coding.bytesPerPixel = Byte(bytes, kPngDepthAt) == 16 ? 8 : 4;
    coding.kind = Byte(bytes, kPngInterlaceAt) == 0 ? PictureCoding::Kind::Rows : PictureCoding::Kind::Interlaced;
    return coding;
}

bool IsFrameMarker(unsigned marker)
{
    // The three left out lie in the range but start no frame: Huffman tables, a reserved marker
    // and arithmetic coding conditions.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsProgressive(unsigned marker) { return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE; }

// The frame header: its components and their sampling (1 to 4 each way).
PictureCoding JpegFrame(std::string_view frame, unsigned marker)
{
    PictureCoding coding;
    if (frame.size() < 6)
        return coding;
    const int components = static_cast<int>(Byte(frame, 5));
    // Each component takes three bytes after the first six, so a frame of three needs at least 15.
    if (components < 1 || components > 4 || frame.size() < 6 + 3 * static_cast<std::size_t>(components))
        return coding;
    for (int c = 0; c < components; ++c) {
        const unsigned factors = Byte(frame, 6 + 3 * static_cast<std::size_t>(c) + 1);
        PictureCoding::Sampling& sampling = coding.sampling[static_cast<std::size_t>(c)];
        // The high four bits are the horizontal factor and the low four the vertical: 0x21 gives 2
        // and 1.
        sampling.horizontal = static_cast<int>(factors >> 4);
        sampling.vertical = static_cast<int>(factors & 0x0F);
        // A fresh coding is returned because sampling may already hold factors of earlier
        // components.
        if (sampling.horizontal < 1 || sampling.horizontal > 4 || sampling.vertical < 1 || sampling.vertical > 4)
            return PictureCoding{};
    }
    coding.components = components;
    coding.kind = IsProgressive(marker) ? PictureCoding::Kind::JpegProgressive : PictureCoding::Kind::JpegSequential;
    return coding;
}

// The segments after the start of image, up to the frame header.
PictureCoding JpegCoding(std::string_view bytes)
{
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (Byte(bytes, at) != 0xFF)
            return {};
        const unsigned marker = Byte(bytes, at + 1);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no length follows
            at += 2;
            continue;
        }
        if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA) // a start, the end, or data before any frame
            return {};
        // The length counts its own two bytes but not the marker's: with a length of 16 the next
        // marker stands 18 bytes on.
        const std::size_t length = (Byte(bytes, at + 2) << 8) | Byte(bytes, at + 3);
        // Below 2, length - 2 would wrap around when the frame is cut out.
        if (length < 2 || at + 2 + length > bytes.size())
            return {};
        if (IsFrameMarker(marker))
            return JpegFrame(bytes.substr(at + 4, length - 2), marker);
        at += 2 + length;
    }
    return {};
}

std::uint64_t Pixels(PictureSize size) { return HeldBytes(size) / kHeldBytesPerPixel; }

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

// The coefficients of every component: its blocks over the picture's MCUs at its sampling.
std::uint64_t CoefficientBytes(const PictureCoding& coding, PictureSize whole)
{
    int widest = 1, tallest = 1;
    for (int c = 0; c < coding.components; ++c) {
        widest = std::max(widest, coding.sampling[static_cast<std::size_t>(c)].horizontal);
        tallest = std::max(tallest, coding.sampling[static_cast<std::size_t>(c)].vertical);
    }
    // Part of an MCU at the edge counts as a whole one. At 1600 x 1200 with sampling 2x2, 1x1 and
    // 1x1, there are 100 x 75 MCUs of 6 blocks, so 45000 blocks and 5760000 bytes.
    const std::uint64_t mcusAcross = CeilDiv(static_cast<std::uint64_t>(whole.width), 8u * widest);
    const std::uint64_t mcusDown = CeilDiv(static_cast<std::uint64_t>(whole.height), 8u * tallest);
    std::uint64_t blocks = 0;
    for (int c = 0; c < coding.components; ++c) {
        const PictureCoding::Sampling& sampling = coding.sampling[static_cast<std::size_t>(c)];
        blocks += mcusAcross * static_cast<std::uint64_t>(sampling.horizontal) * mcusDown *
                  static_cast<std::uint64_t>(sampling.vertical);
    }
    return blocks * kCoefficientBytesPerBlock;
}

// A JPEG is decoded at m/8 of its size, m the least (1 to 8) that is not below held, and scaled
// from there.
PictureSize JpegDecodedSize(PictureSize whole, PictureSize held)
{
    // The side that shrinks least decides, so neither side is decoded below held. From 4000 x 3000
    // to 900 x 675 the factor is about 4.44, 8 / 4.44 rounds up to 2 eighths, and the decode is
    // 1000 x 750.
    const double factor = std::min(static_cast<double>(whole.width) / held.width,
                                   static_cast<double>(whole.height) / held.height);
    // A held size above the whole one would ask for more than 8 eighths; the clamp stops at full
    // size.
    const int eighths = std::clamp(static_cast<int>(std::ceil(8.0 / factor)), 1, 8);
    return {static_cast<int>(CeilDiv(static_cast<std::uint64_t>(whole.width) * eighths, 8)),
            static_cast<int>(CeilDiv(static_cast<std::uint64_t>(whole.height) * eighths, 8))};
}

} // namespace

PictureCoding CodingOf(std::string_view bytes)
{
    if (bytes.substr(0, kPngSignature.size()) == kPngSignature)
        return PngCoding(bytes);
    if (bytes.size() >= 2 && Byte(bytes, 0) == 0xFF && Byte(bytes, 1) == 0xD8)
        return JpegCoding(bytes);
    return {};
}

DecodeCost CostToDecode(const PictureCoding& coding, PictureSize whole, PictureSize held)
{
    if (whole.IsEmpty())
        return {kMaxPictureDecodeBytes, kMaxPictureDecodeBytes + HeldBytes(held)};
    const std::uint64_t made = HeldBytes(held);
    const std::uint64_t wholeDecoded = Pixels(whole) * static_cast<std::uint64_t>(coding.bytesPerPixel);
    switch (coding.kind) {
    case PictureCoding::Kind::Rows: {
        // Two rows at the widest pixel, whatever the real depth: 16000 bytes for a width of 1000.
        // The height plays no part.
        const std::uint64_t rows = 2 * static_cast<std::uint64_t>(whole.width) * kRowBytesPerPixel;
        return {rows, rows + 2 * made};
    }
    case PictureCoding::Kind::JpegSequential:
    case PictureCoding::Kind::JpegProgressive: {
        const std::uint64_t picture = coding.kind == PictureCoding::Kind::JpegProgressive
                                          ? CoefficientBytes(coding, whole)
                                          : 2 * static_cast<std::uint64_t>(whole.width) * kRowBytesPerPixel;
        // JpegDecodedSize divides by held's sides, so an empty held size must not reach it.
        const std::uint64_t scaledFrom = held.IsEmpty() ? 0 : HeldBytes(JpegDecodedSize(whole, held));
        return {picture, picture + scaledFrom + made};
    }
    case PictureCoding::Kind::Interlaced:
    case PictureCoding::Kind::Whole:
        break;
    }
    return {wholeDecoded, wholeDecoded + made};
}

} // namespace rack
