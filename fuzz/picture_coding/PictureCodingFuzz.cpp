// Reads arbitrary bytes as a picture (the corpus starts from every format the layout takes and a
// PNG with data past its rows). Its coding is one the decoders know, with the size its decoder
// makes, or untold, without one; what a decode takes is never less for the picture than for
// nothing. A PNG (of a size read quickly) is read into a small target: it is read, damaged or
// stopped, never written outside the target, and libpng never holds more than its coding says.
// A JPEG's head agrees with its decoder (libjpeg, which Qt's reader runs) on every segment: a
// frame the decoder reads (of the 1 to 4 components the program takes) is the frame the head
// tells, Huffman or arithmetic coded as the head tells, and the scans the decoder walks through
// (of a picture decoded quickly) are the scans the head counted, visiting no more blocks and
// working through no more coefficients of their bands than it costed: all of them where the
// decoder reached the end of the image. Handed over as the intake hands it (JpegForDecoder), the
// decoder keeps none of the segments Qt's reader keeps (asked to keep them as that reader asks)
// and walks the very frame and scans it walks through the bytes as they are.
#include "pictures/AreaScaler.h"
#include "pictures/JpegForDecoder.h"
#include "pictures/PictureBounds.h"
#include "pictures/PictureCoding.h"
#include "pictures/PictureHeads.h"
#include "pictures/PngReading.h"

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <vector>

namespace {

using pictures::PictureCoding;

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
    const pictures::PictureSize whole = coding.IsTold() ? coding.size : pictures::PictureSize{8192, 8192};
    const pictures::PictureSize held{std::min(side, whole.width), std::min(side / 2 + 1, whole.height)};
    for (const pictures::PictureSize at : {pictures::PictureSize{1, 1}, held}) {
        const pictures::DecodeCost cost = pictures::CostToDecode(coding, at, pictures::kMaxPictureDecodeBytes);
        if (cost.picture > cost.total || cost.total < pictures::HeldBytes(at))
            std::abort();
    }
}

// A target of a few pixels inside a frame of guard pixels, which the read must leave as they are.
void CheckPngRead(std::string_view bytes, const PictureCoding& coding, unsigned stopAfter)
{
    const pictures::PictureSize target{std::min(coding.size.width, 37), std::min(coding.size.height, 23)};
    const std::size_t stride = static_cast<std::size_t>(target.width) + 2;
    std::vector<std::uint32_t> pixels(stride * (static_cast<std::size_t>(target.height) + 2), kGuard);
    const pictures::PixelRows rows{pixels.data() + stride + 1, stride, target};
    unsigned reads = 0;
    const std::function<bool()> stopped = [&reads, stopAfter] { return stopAfter != 0 && ++reads > stopAfter; };
    const pictures::PngRead read = pictures::ReadPng(bytes, coding, rows, stopped);
    if (read.decoderBytes > pictures::PngDecoderBytes(coding.size.width) || read.bytesRead > bytes.size())
        std::abort();
    if (read.outcome == pictures::PngRead::Outcome::Stopped && stopAfter == 0)
        std::abort();
    for (std::size_t y = 0; y < static_cast<std::size_t>(target.height) + 2; ++y)
        for (std::size_t x = 0; x < stride; ++x) {
            const bool frame = y == 0 || x == 0 || y == static_cast<std::size_t>(target.height) + 1 || x == stride - 1;
            if (frame && pixels[y * stride + x] != kGuard)
                std::abort();
        }
}

// What libjpeg makes of the bytes: its frame, and the scans it walks through with the blocks
// each visits (its MCUs times their blocks), up to its end of the image or its error.
struct DecoderWalk {
    bool framed = false;
    pictures::PictureSize size;
    int components = 0;
    std::array<PictureCoding::Sampling, 4> sampling{};
    bool progressive = false;
    bool arithmetic = false;
    int scans = 0;
    std::uint64_t blockVisits = 0;
    std::uint64_t coefficients = 0;
    bool reachedEnd = false;
    int markersKept = 0; // of those asked to be kept
};

struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void Jump(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1); }
void Quiet(j_common_ptr, int) {}

std::uint64_t ScanBlocks(const jpeg_decompress_struct& info)
{
    return std::uint64_t(info.MCUs_per_row) * info.MCU_rows_in_scan * static_cast<std::uint64_t>(info.blocks_in_MCU);
}

// The coefficients of the scan's band, as the decoder takes its scan's parameters: a sequential
// scan decodes all 64.
std::uint64_t ScanBand(const jpeg_decompress_struct& info)
{
    return info.progressive_mode ? static_cast<std::uint64_t>(info.Se - info.Ss + 1) : DCTSIZE2;
}

void TakeScan(const jpeg_decompress_struct& info, DecoderWalk& walk)
{
    ++walk.scans;
    walk.blockVisits += ScanBlocks(info);
    walk.coefficients += ScanBlocks(info) * ScanBand(info);
}

int MarkersKept(const jpeg_decompress_struct& info)
{
    int count = 0;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next)
        ++count;
    return count;
}

void TakeFrame(const jpeg_decompress_struct& info, DecoderWalk& walk)
{
    walk.framed = true;
    walk.size = {static_cast<int>(info.image_width), static_cast<int>(info.image_height)};
    walk.components = info.num_components;
    for (int c = 0; c < std::min(info.num_components, 4); ++c)
        walk.sampling[static_cast<std::size_t>(c)] = {info.comp_info[c].h_samp_factor, info.comp_info[c].v_samp_factor};
    walk.progressive = info.progressive_mode != 0;
    walk.arithmetic = info.arith_code != 0;
}

// Its scans only where decodeScans answers true for its frame; in buffered mode, so that each
// scan's start is told. The comment, Exif and colour profile segments are kept as Qt's reader
// keeps them.
void WalkWithDecoder(const std::uint8_t* data, std::size_t size,
                     const std::function<bool(const DecoderWalk&)>& decodeScans, DecoderWalk& walk)
{
    jpeg_decompress_struct info{};
    ErrorJump errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = Jump;
    errors.manager.emit_message = Quiet;
    jpeg_create_decompress(&info);
    for (const int marker : {JPEG_COM, JPEG_APP0 + 1, JPEG_APP0 + 2})
        jpeg_save_markers(&info, marker, 0xFFFF);
    if (setjmp(errors.jump) == 0) {
        jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
        jpeg_read_header(&info, TRUE);
        TakeFrame(info, walk);
        if (decodeScans(walk)) {
            info.buffered_image = TRUE;
            jpeg_start_decompress(&info);
            TakeScan(info, walk);
            for (int step = jpeg_consume_input(&info); step != JPEG_REACHED_EOI && step != JPEG_SUSPENDED;
                 step = jpeg_consume_input(&info)) {
                if (step == JPEG_REACHED_SOS)
                    TakeScan(info, walk);
            }
            walk.reachedEnd = true;
        }
    }
    walk.markersKept = MarkersKept(info);
    jpeg_destroy_decompress(&info);
}

bool DecodedQuickly(const PictureCoding& coding, const DecoderWalk& frame)
{
    constexpr std::uint64_t kMostBlocksDecoded = 1u << 12;
    constexpr int kMostScansDecoded = 500;
    const std::uint64_t blocks = (std::uint64_t(frame.size.width) / 8 + 2) * (std::uint64_t(frame.size.height) / 8 + 2) *
                                 16 * static_cast<std::uint64_t>(frame.components);
    return frame.components <= 4 && blocks <= kMostBlocksDecoded && coding.scans <= kMostScansDecoded;
}

// The JPEG as the intake hands it to its decoder.
std::vector<std::uint8_t> ForDecoder(const std::uint8_t* data, std::size_t size)
{
    pictures::JpegForDecoder jpeg(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<std::uint8_t> handed(size + 4);
    std::size_t given = 0;
    for (std::size_t read = 1; read > 0; given += read) {
        if (handed.size() - given < 64)
            handed.resize(handed.size() * 2);
        read = jpeg.Read(reinterpret_cast<char*>(handed.data() + given), 64);
    }
    handed.resize(given);
    return handed;
}

bool SameWalk(const DecoderWalk& a, const DecoderWalk& b)
{
    return a.framed == b.framed && a.size == b.size && a.components == b.components &&
           a.progressive == b.progressive && a.arithmetic == b.arithmetic && a.scans == b.scans &&
           a.blockVisits == b.blockVisits && a.coefficients == b.coefficients && a.reachedEnd == b.reachedEnd;
}

void CheckJpegAgreement(const std::uint8_t* data, std::size_t size, const PictureCoding& coding)
{
    const auto quickly = [&coding](const DecoderWalk& frame) { return DecodedQuickly(coding, frame); };
    DecoderWalk walk;
    WalkWithDecoder(data, size, quickly, walk);
    const std::vector<std::uint8_t> handed = ForDecoder(data, size);
    DecoderWalk handedWalk;
    WalkWithDecoder(handed.data(), handed.size(), quickly, handedWalk);
    if (handedWalk.markersKept != 0 || !SameWalk(walk, handedWalk))
        std::abort();
    if (!walk.framed || walk.components > 4)
        return;
    const bool jpeg = coding.kind == PictureCoding::Kind::JpegSequential ||
                      coding.kind == PictureCoding::Kind::JpegProgressive;
    if (!jpeg || !(coding.size == walk.size) || coding.components != walk.components ||
        walk.progressive != (coding.kind == PictureCoding::Kind::JpegProgressive) ||
        walk.arithmetic != coding.arithmetic)
        std::abort();
    for (int c = 0; c < walk.components; ++c) {
        const auto& head = coding.sampling[static_cast<std::size_t>(c)];
        const auto& decoder = walk.sampling[static_cast<std::size_t>(c)];
        if (head.horizontal != decoder.horizontal || head.vertical != decoder.vertical)
            std::abort();
    }
    if (walk.scans > coding.scans || walk.blockVisits > coding.blockVisits || walk.coefficients > coding.coefficients)
        std::abort();
    if (walk.reachedEnd && (walk.scans != coding.scans || walk.blockVisits != coding.blockVisits ||
                            walk.coefficients != coding.coefficients))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const PictureCoding coding = pictures::CodingOf(bytes);
    CheckCoding(coding);
    CheckCosts(coding, size == 0 ? 1 : 1 + data[0] * 32);
    const bool png = coding.kind == PictureCoding::Kind::PngRows || coding.kind == PictureCoding::Kind::PngInterlaced;
    if (png && pictures::HeldBytes(coding.size) / pictures::kHeldBytesPerPixel <= kMostPixelsRead)
        CheckPngRead(bytes, coding, size % 5 == 0 ? data[size - 1] % 8 + 1 : 0);
    if (pictures::IsJpeg(bytes))
        CheckJpegAgreement(data, size, coding);
    return 0;
}
