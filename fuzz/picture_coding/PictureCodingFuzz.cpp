// Reads arbitrary bytes as a picture (the corpus starts from every format the layout takes and a
// PNG with data past its rows). Its coding is one the decoders know, with the size its decoder
// makes, or untold, without one; what a decode takes is never less for the picture than for
// nothing. A PNG (of a size read quickly) is read into a small target: it is read, damaged or
// stopped, never written outside the target, and libpng never holds more than its coding says.
#include "rack/AreaScaler.h"
#include "rack/LayoutBudget.h"
#include "rack/PictureCoding.h"
#include "rack/PngReading.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

using rack::PictureCoding;

constexpr std::uint64_t kMostPixelsRead = 512 * 512;
constexpr std::uint32_t kGuard = 0xA5C3E1F7;

void CheckCoding(const PictureCoding& coding)
{
    const bool jpeg = coding.kind == PictureCoding::Kind::JpegSequential ||
                      coding.kind == PictureCoding::Kind::JpegProgressive;
    if (jpeg != (coding.components >= 1 && coding.components <= 4))
        std::abort();
    for (int c = 0; c < coding.components; ++c) {
        const auto& sampling = coding.sampling[static_cast<std::size_t>(c)];
        if (sampling.horizontal < 1 || sampling.horizontal > 4 || sampling.vertical < 1 || sampling.vertical > 4)
            std::abort();
    }
    if (coding.IsTold() == coding.size.IsEmpty() || coding.scans < 0)
        std::abort();
}

void CheckCosts(const PictureCoding& coding, int side)
{
    const rack::PictureSize whole = coding.IsTold() ? coding.size : rack::PictureSize{8192, 8192};
    const rack::PictureSize held{std::min(side, whole.width), std::min(side / 2 + 1, whole.height)};
    for (const rack::PictureSize at : {rack::PictureSize{1, 1}, held}) {
        const rack::DecodeCost cost = rack::CostToDecode(coding, at, rack::kMaxPictureDecodeBytes);
        if (cost.picture > cost.total || cost.total < rack::HeldBytes(at))
            std::abort();
    }
}

// A target of a few pixels inside a frame of guard pixels, which the read must leave as they are.
void CheckPngRead(std::string_view bytes, const PictureCoding& coding, unsigned stopAfter)
{
    const rack::PictureSize target{std::min(coding.size.width, 37), std::min(coding.size.height, 23)};
    const std::size_t stride = static_cast<std::size_t>(target.width) + 2;
    std::vector<std::uint32_t> pixels(stride * (static_cast<std::size_t>(target.height) + 2), kGuard);
    const rack::PixelRows rows{pixels.data() + stride + 1, stride, target};
    unsigned reads = 0;
    const std::function<bool()> stopped = [&reads, stopAfter] { return stopAfter != 0 && ++reads > stopAfter; };
    const rack::PngRead read = rack::ReadPng(bytes, coding, rows, stopped);
    if (read.decoderBytes > rack::PngDecoderBytes(coding.size.width) || read.bytesRead > bytes.size())
        std::abort();
    if (read.outcome == rack::PngRead::Outcome::Stopped && stopAfter == 0)
        std::abort();
    for (std::size_t y = 0; y < static_cast<std::size_t>(target.height) + 2; ++y)
        for (std::size_t x = 0; x < stride; ++x) {
            const bool frame = y == 0 || x == 0 || y == static_cast<std::size_t>(target.height) + 1 || x == stride - 1;
            if (frame && pixels[y * stride + x] != kGuard)
                std::abort();
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const PictureCoding coding = rack::CodingOf(bytes);
    CheckCoding(coding);
    CheckCosts(coding, size == 0 ? 1 : 1 + data[0] * 32);
    const bool png = coding.kind == PictureCoding::Kind::PngRows || coding.kind == PictureCoding::Kind::PngInterlaced;
    if (png && rack::HeldBytes(coding.size) / rack::kHeldBytesPerPixel <= kMostPixelsRead)
        CheckPngRead(bytes, coding, size % 5 == 0 ? data[size - 1] % 8 + 1 : 0);
    return 0;
}
