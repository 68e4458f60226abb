#pragma once

// JPEG bytes made for the tests with libjpeg, in colours Qt does not write: a CMYK picture of a
// left and a right half, sequential or progressive; a grey picture of one shade in the progression
// libjpeg makes, and such a picture with one of its scans sent again and again; a picture of one to
// four channels of one shade, the first sampled more finely than the others, Huffman or
// arithmetic coded. Their segments can be walked, a scan of one channel sent again and again and
// stray bytes put before a segment, as the decoder skips them in many real files. A grey picture
// can be written from its coefficients with a scan script of its own, scans of no data added, and
// floods of segments put after its start.

#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace test_jpeg {

using Cmyk = std::array<std::uint8_t, 4>;

// libjpeg's compressor writing into memory, set up with its defaults for a picture of width x
// height of `channels` samples a pixel in the colours given.
class MemoryCompress {
public:
    MemoryCompress(int width, int height, int channels, J_COLOR_SPACE colours)
    {
        compress.err = jpeg_std_error(&errors_);
        jpeg_create_compress(&compress);
        jpeg_mem_dest(&compress, &out_, &size_);
        compress.image_width = static_cast<JDIMENSION>(width);
        compress.image_height = static_cast<JDIMENSION>(height);
        compress.input_components = channels;
        compress.in_color_space = colours;
        jpeg_set_defaults(&compress);
    }
    ~MemoryCompress()
    {
        jpeg_destroy_compress(&compress);
        std::free(out_);
    }
    MemoryCompress(const MemoryCompress&) = delete;
    MemoryCompress& operator=(const MemoryCompress&) = delete;

    // What it wrote, once finished.
    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(out_), size_); }

    jpeg_compress_struct compress{};

private:
    jpeg_error_mgr errors_{};
    unsigned char* out_ = nullptr;
    unsigned long size_ = 0;
};

// A picture of width x height whose row y is rowOf(y) (of `channels` samples a pixel, in the
// colours given), compressed with the settings configure makes after libjpeg's defaults.
template <typename RowOf, typename Configure>
std::string CompressRows(int width, int height, int channels, J_COLOR_SPACE colours, RowOf rowOf, Configure configure)
{
    MemoryCompress memory(width, height, channels, colours);
    jpeg_compress_struct& compress = memory.compress;
    configure(compress);
    jpeg_start_compress(&compress, TRUE);
    while (compress.next_scanline < compress.image_height) {
        std::vector<JSAMPLE> row = rowOf(static_cast<int>(compress.next_scanline));
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&compress, rows, 1);
    }
    jpeg_finish_compress(&compress);
    return memory.Bytes();
}

// The same whose every row is row.
template <typename Configure>
std::string Compress(int width, int height, int channels, J_COLOR_SPACE colours, const std::vector<JSAMPLE>& row,
                     Configure configure)
{
    return CompressRows(width, height, channels, colours, [&row](int) { return row; }, configure);
}

// Stored as Adobe writes CMYK (inverted: 255 is no ink), which Qt's reader expects.
inline std::string WriteCmyk(int width, int height, Cmyk left, Cmyk right, bool progressive)
{
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 4);
    for (int x = 0; x < width; ++x)
        for (std::size_t c = 0; c < 4; ++c)
            row[static_cast<std::size_t>(x) * 4 + c] = static_cast<JSAMPLE>(255 - (x < width / 2 ? left : right)[c]);
    return Compress(width, height, 4, JCS_CMYK, row, [progressive](jpeg_compress_struct& compress) {
        compress.write_Adobe_marker = TRUE;
        jpeg_set_quality(&compress, 90, TRUE);
        if (progressive)
            jpeg_simple_progression(&compress);
    });
}

inline std::string WriteGrey(int width, int height, std::uint8_t shade)
{
    return Compress(width, height, 1, JCS_GRAYSCALE, std::vector<JSAMPLE>(static_cast<std::size_t>(width), shade),
                    [](jpeg_compress_struct& compress) { jpeg_simple_progression(&compress); });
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

// A picture of one shade in every channel: 1 grey, 3 YCbCr, 4 CMYK. The first channel is sampled
// firstSampling times as finely as the others each way; sampled so, each scan holds one channel
// (as many blocks as an interleaved scan may hold are passed): progressive, its DC and then its
// AC coefficients.
struct Spec {
    int width = 64;
    int height = 64;
    int channels = 1;
    int firstSampling = 1;
    bool progressive = true;
    bool arithmetic = false;
};

inline std::string Write(const Spec& spec)
{
    std::vector<jpeg_scan_info> script;
    for (int c = 0; c < spec.channels && spec.firstSampling > 1; ++c) {
        if (spec.progressive) {
            script.push_back({1, {c}, 0, 0, 0, 0});
            script.push_back({1, {c}, 1, 63, 0, 0});
        } else {
            script.push_back({1, {c}, 0, 63, 0, 0});
        }
    }
    const J_COLOR_SPACE colours = spec.channels == 1 ? JCS_GRAYSCALE : spec.channels == 3 ? JCS_YCbCr : JCS_CMYK;
    const std::vector<JSAMPLE> row(static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.channels), 160);
    return Compress(spec.width, spec.height, spec.channels, colours, row, [&](jpeg_compress_struct& compress) {
        jpeg_set_colorspace(&compress, colours);
        for (int c = 0; c < spec.channels; ++c)
            compress.comp_info[c].h_samp_factor = compress.comp_info[c].v_samp_factor = c == 0 ? spec.firstSampling : 1;
        compress.arith_code = spec.arithmetic ? TRUE : FALSE;
        if (!script.empty()) {
            compress.scan_info = script.data();
            compress.num_scans = static_cast<int>(script.size());
        } else if (spec.progressive) {
            jpeg_simple_progression(&compress);
        }
    });
}

// A grey picture of width x height (multiples of 8) given by its coefficients: coefficient(x, y, k)
// of the block at (x, y) in row order k (0 the DC), quantised by 1, coded by the scans of
// script (empty: one sequential scan), Huffman or arithmetic. Written by libjpeg from the
// coefficients, so that every one is as given, whatever a picture of pixels would make.
template <typename Coefficient>
std::string WriteCoefficients(int width, int height, bool arithmetic, const std::vector<jpeg_scan_info>& script,
                              Coefficient coefficient)
{
    MemoryCompress memory(width, height, 1, JCS_GRAYSCALE);
    jpeg_compress_struct& compress = memory.compress;
    jpeg_set_quality(&compress, 100, TRUE); // every step of the quantisation 1
    compress.arith_code = arithmetic ? TRUE : FALSE;
    compress.optimize_coding = arithmetic ? FALSE : TRUE;
    if (!script.empty()) {
        compress.scan_info = script.data();
        compress.num_scans = static_cast<int>(script.size());
    }
    const auto across = static_cast<JDIMENSION>(width / 8);
    const auto down = static_cast<JDIMENSION>(height / 8);
    const auto common = reinterpret_cast<j_common_ptr>(&compress);
    jvirt_barray_ptr blocks[1] = {(*compress.mem->request_virt_barray)(common, JPOOL_IMAGE, TRUE, across, down, 1)};
    jpeg_write_coefficients(&compress, blocks);
    for (JDIMENSION y = 0; y < down; ++y) {
        JBLOCKARRAY row = (*compress.mem->access_virt_barray)(common, blocks[0], y, 1, TRUE);
        for (JDIMENSION x = 0; x < across; ++x)
            for (int k = 0; k < DCTSIZE2; ++k)
                row[0][x][k] = static_cast<JCOEF>(coefficient(int(x), int(y), k));
    }
    jpeg_finish_compress(&compress);
    return memory.Bytes();
}

// The JPEG with `count` scans more before its end, each the header of its last scan with the band
// and bits given and no data at all.
inline std::string WithEmptyScans(const std::string& jpeg, int count, int first, int last, int high, int low)
{
    const std::size_t end = jpeg.rfind("\xFF\xD9");
    const std::size_t at = jpeg.rfind("\xFF\xDA", end);
    const std::size_t length = std::size_t(static_cast<unsigned char>(jpeg[at + 2])) << 8 |
                               static_cast<unsigned char>(jpeg[at + 3]);
    std::string header = jpeg.substr(at, 2 + length);
    const std::size_t bandAt = header.size() - 3;
    header[bandAt] = static_cast<char>(first);
    header[bandAt + 1] = static_cast<char>(last);
    header[bandAt + 2] = static_cast<char>(high << 4 | low);
    std::string out = jpeg.substr(0, end);
    out.reserve(end + header.size() * static_cast<std::size_t>(count) + 2);
    for (int i = 0; i < count; ++i)
        out += header;
    return out + "\xFF\xD9";
}

// The JPEG with `count` segments of the marker given, each of `bytes` bytes (head, then text),
// right after its start of image.
inline std::string WithSegments(const std::string& jpeg, unsigned marker, int count, std::size_t bytes,
                                std::string_view head = {})
{
    std::string segment{'\xFF', static_cast<char>(marker), static_cast<char>((bytes + 2) >> 8),
                        static_cast<char>((bytes + 2) & 0xFF)};
    segment += std::string(head.substr(0, bytes)) + std::string(bytes - std::min(bytes, head.size()), 'c');
    std::string out = jpeg.substr(0, 2);
    out.reserve(jpeg.size() + segment.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        out += segment;
    return out + jpeg.substr(2);
}

// A segment of a JPEG as written here: its marker, where it begins (at its 0xFF) and where what
// follows it begins (after a scan, after its entropy-coded data).
struct Segment {
    unsigned marker = 0;
    std::size_t from = 0;
    std::size_t to = 0;
};

inline std::vector<Segment> Segments(std::string_view jpeg)
{
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(jpeg[at]); };
    std::vector<Segment> segments;
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && byte(at) == 0xFF && byte(at + 1) != 0xD9) {
        Segment segment{byte(at + 1), at, at + 2 + (std::size_t(byte(at + 2)) << 8 | byte(at + 3))};
        if (segment.marker == 0xDA)
            while (segment.to + 1 < jpeg.size() &&
                   (byte(segment.to) != 0xFF || byte(segment.to + 1) == 0 ||
                    (byte(segment.to + 1) >= 0xD0 && byte(segment.to + 1) <= 0xD7)))
                ++segment.to;
        segments.push_back(segment);
        at = segment.to;
    }
    return segments;
}

// The JPEG with its last scan of the one channel `channel` (0 the first) sent `more` times more,
// after it.
inline std::string WithChannelScanRepeated(const std::string& jpeg, int channel, int more)
{
    const std::vector<Segment> segments = Segments(jpeg);
    unsigned id = 0;
    const Segment* last = nullptr;
    for (const Segment& segment : segments) {
        if (segment.marker == 0xC0 || segment.marker == 0xC2 || segment.marker == 0xC9 || segment.marker == 0xCA)
            id = static_cast<unsigned char>(jpeg[segment.from + 10 + 3 * static_cast<std::size_t>(channel)]);
        if (segment.marker == 0xDA && jpeg[segment.from + 4] == 1 &&
            static_cast<unsigned char>(jpeg[segment.from + 5]) == id)
            last = &segment;
    }
    if (last == nullptr)
        return jpeg;
    const std::string scan = jpeg.substr(last->from, last->to - last->from);
    std::string out = jpeg.substr(0, last->to);
    out.reserve(jpeg.size() + scan.size() * static_cast<std::size_t>(more));
    for (int i = 0; i < more; ++i)
        out += scan;
    return out + jpeg.substr(last->to);
}

// The JPEG with stray bytes before its first segment of the marker given.
inline std::string WithStrayBytesBefore(const std::string& jpeg, unsigned marker, std::string_view stray)
{
    for (const Segment& segment : Segments(jpeg))
        if (segment.marker == marker)
            return jpeg.substr(0, segment.from) + std::string(stray) + jpeg.substr(segment.from);
    return jpeg;
}

} // namespace test_jpeg
