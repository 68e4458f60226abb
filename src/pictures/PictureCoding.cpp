#include "pictures/PictureCoding.h"

#include "pictures/AreaScaler.h"
#include "pictures/PictureBounds.h"

#include <algorithm>
#include <cmath>

namespace pictures {

namespace {

constexpr std::uint64_t kCoefficientBytesPerBlock = 64 * 2;
constexpr std::uint64_t kJpegRowBytesPerPixel = 8;
constexpr std::uint64_t kDecodedBytesPerPixel = 4; // as Qt's readers make colour pictures
constexpr std::uint64_t kGreyBytesPerPixel = 1;    // a grey JPEG, made grey, then made colour to be scaled
constexpr std::uint64_t kPngRowBytesPerPixel = 8;  // libpng's rows at their deepest: 16-bit RGBA
// libpng's own state: its structures, the inflater and its window, the palette, the bytes read.
constexpr std::uint64_t kPngFixedBytes = 128 * 1024;

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

std::uint64_t Pixels(PictureSize size) { return HeldBytes(size) / kHeldBytesPerPixel; }

// The coefficients of every component: its blocks over the picture's MCUs at its sampling.
std::uint64_t CoefficientBytes(const PictureCoding& coding)
{
    return coding.blocks * kCoefficientBytesPerBlock;
}

// A JPEG is decoded at m/8 of its size, m the least (1 to 8) that is not below held, and scaled
// from there.
PictureSize JpegDecodedSize(PictureSize whole, PictureSize held)
{
    if (held.IsEmpty())
        return {};
    const double factor = std::min(static_cast<double>(whole.width) / held.width,
                                   static_cast<double>(whole.height) / held.height);
    const int eighths = std::clamp(static_cast<int>(std::ceil(8.0 / factor)), 1, 8);
    return {static_cast<int>(CeilDiv(static_cast<std::uint64_t>(whole.width) * eighths, 8)),
            static_cast<int>(CeilDiv(static_cast<std::uint64_t>(whole.height) * eighths, 8))};
}

// A picture decoded whole is scaled a strip at a time, each made 4 bytes a pixel first.
std::uint64_t ScalingWhole(int width, PictureSize held)
{
    return static_cast<std::uint64_t>(width) * kScaledStripRows * kDecodedBytesPerPixel +
           AreaScaler::BytesFor(held.width);
}

// Read a row at a time: a row of 4 bytes a pixel as read and one premultiplied for the scaler.
DecodeCost PngCost(const PictureCoding& coding, PictureSize held)
{
    const auto width = static_cast<std::uint64_t>(coding.size.width);
    std::uint64_t picture = PngDecoderBytes(coding.size.width) + 2 * width * kDecodedBytesPerPixel;
    if (coding.kind == PictureCoding::Kind::PngInterlaced)
        picture += Pixels(coding.size) * kDecodedBytesPerPixel +
                   static_cast<std::uint64_t>(coding.size.height) * sizeof(void*);
    return {picture, picture + AreaScaler::BytesFor(held.width) + HeldBytes(held)};
}

DecodeCost JpegCost(const PictureCoding& coding, PictureSize held)
{
    const std::uint64_t picture = coding.keepsCoefficients
                                      ? CoefficientBytes(coding)
                                      : 2 * static_cast<std::uint64_t>(coding.size.width) * kJpegRowBytesPerPixel;
    const std::uint64_t bytesPerPixel = coding.components == 1 ? kGreyBytesPerPixel + kDecodedBytesPerPixel
                                                               : kDecodedBytesPerPixel;
    const PictureSize decoded = JpegDecodedSize(coding.size, held);
    return {picture, picture + Pixels(decoded) * bytesPerPixel + ScalingWhole(decoded.width, held) + HeldBytes(held)};
}

// Its reader takes room for 4 bytes a pixel, whatever it makes.
DecodeCost WholeCost(const PictureCoding& coding, PictureSize held)
{
    const std::uint64_t picture = Pixels(coding.size) * kDecodedBytesPerPixel;
    return {picture, picture + ScalingWhole(coding.size.width, held) + HeldBytes(held)};
}

DecodeCost GifCost(const PictureCoding& coding, PictureSize held)
{
    const std::uint64_t copies = coding.keepsCoveredArea ? 2 : 1;
    const std::uint64_t picture = Pixels(coding.size) * kDecodedBytesPerPixel * copies;
    return {picture, picture + ScalingWhole(coding.size.width, held) + HeldBytes(held)};
}

// Its held size is not known before it is decoded: it holds at most what one picture may.
DecodeCost UntoldCost(PictureSize held, std::uint64_t mostUntold)
{
    const std::uint64_t made = held.IsEmpty() ? kMaxOneHeldPictureBytes : HeldBytes(held);
    const PictureSize widest{kMaxPictureSide, kMaxPictureSide};
    return {mostUntold, mostUntold + ScalingWhole(kMaxPictureSide, held.IsEmpty() ? widest : held) + made};
}

} // namespace

DecodeCost CostToDecode(const PictureCoding& coding, PictureSize held, std::uint64_t mostUntold)
{
    switch (coding.kind) {
    case PictureCoding::Kind::PngRows:
    case PictureCoding::Kind::PngInterlaced:
        return PngCost(coding, held);
    case PictureCoding::Kind::JpegSequential:
    case PictureCoding::Kind::JpegProgressive:
        return JpegCost(coding, held);
    case PictureCoding::Kind::Gif:
        return GifCost(coding, held);
    case PictureCoding::Kind::Whole:
        return WholeCost(coding, held);
    case PictureCoding::Kind::Untold:
        break;
    }
    return UntoldCost(held, mostUntold);
}

std::uint64_t ArithmeticWork(const PictureCoding& coding)
{
    return coding.coefficients + kCodedByteWork * coding.codedBytes;
}

int MostScansNeeded(const PictureCoding& coding)
{
    constexpr int kCoefficients = 64;
    constexpr int kBits = 14;
    return coding.kind == PictureCoding::Kind::JpegProgressive ? coding.components * kCoefficients * kBits
                                                               : coding.components;
}

std::uint64_t PngDecoderBytes(int width)
{
    constexpr std::uint64_t kRowSlack = 64; // a filter byte and libpng's alignment of each row
    return 2 * (static_cast<std::uint64_t>(width) * kPngRowBytesPerPixel + kRowSlack) + kPngFixedBytes;
}

} // namespace pictures
