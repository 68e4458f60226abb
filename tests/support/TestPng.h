#pragma once

// PNG bytes made for the tests with libpng: a picture of four quadrants of one colour each, at any
// depth and colour type, in rows or interlaced, as other programs write them (Qt writes neither
// interlaced PNGs nor greys or palettes below 8 bits), or of rows made by the test.

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace test_png {

// 16 bits a channel; a picture of fewer bits takes the high ones.
struct Colour {
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;
    std::uint16_t alpha = 0xFFFF;
};

struct Spec {
    int width = 0;
    int height = 0;
    int depth = 8; // bits a channel, or of a palette index
    int colourType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    // Top left, top right, bottom left, bottom right; a grey takes the red, a palette indexes them.
    std::array<Colour, 4> quadrants{};
    std::string comment; // written compressed (zTXt) before the pixels, when not empty
};

inline Spec Quadrants(int width, int height, int depth, int colourType, bool interlaced,
                      const std::array<Colour, 4>& quadrants)
{
    Spec spec;
    spec.width = width;
    spec.height = height;
    spec.depth = depth;
    spec.colourType = colourType;
    spec.interlaced = interlaced;
    spec.quadrants = quadrants;
    return spec;
}

// The quadrant of a pixel: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
inline int QuadrantOf(const Spec& spec, int x, int y)
{
    return (y >= spec.height / 2 ? 2 : 0) + (x >= spec.width / 2 ? 1 : 0);
}

namespace detail {

inline void Append(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

inline void Flush(png_structp) {}

inline int Channels(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    default: return 1;
    }
}

// A sample of depth bits, packed from the most significant bit of its byte.
inline void Put(std::vector<png_byte>& row, int depth, std::size_t index, unsigned value)
{
    if (depth == 16) {
        row[2 * index] = static_cast<png_byte>(value >> 8);
        row[2 * index + 1] = static_cast<png_byte>(value & 0xFF);
    } else if (depth == 8) {
        row[index] = static_cast<png_byte>(value);
    } else {
        const std::size_t bit = index * static_cast<std::size_t>(depth);
        row[bit / 8] |= static_cast<png_byte>(value << (8 - depth - bit % 8));
    }
}

inline std::vector<png_byte> Row(const Spec& spec, int y)
{
    const int channels = Channels(spec.colourType);
    const std::size_t samples = static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(channels);
    std::vector<png_byte> row((samples * static_cast<std::size_t>(spec.depth) + 7) / 8);
    const unsigned shift = 16u - static_cast<unsigned>(spec.depth);
    for (int x = 0; x < spec.width; ++x) {
        const int quadrant = QuadrantOf(spec, x, y);
        const Colour& colour = spec.quadrants[static_cast<std::size_t>(quadrant)];
        const std::size_t at = static_cast<std::size_t>(x) * static_cast<std::size_t>(channels);
        if (spec.colourType == PNG_COLOR_TYPE_PALETTE) {
            Put(row, spec.depth, at, static_cast<unsigned>(quadrant) & ((1u << spec.depth) - 1));
            continue;
        }
        const std::array<unsigned, 4> values{colour.red, colour.green, colour.blue, colour.alpha};
        if (spec.colourType == PNG_COLOR_TYPE_GRAY || spec.colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
            Put(row, spec.depth, at, values[0] >> shift);
            if (channels == 2)
                Put(row, spec.depth, at + 1, values[3] >> shift);
            continue;
        }
        for (int c = 0; c < channels; ++c)
            Put(row, spec.depth, at + static_cast<std::size_t>(c), values[static_cast<std::size_t>(c)] >> shift);
    }
    return row;
}

inline void WritePalette(png_structp png, png_infop info, const Spec& spec)
{
    std::array<png_color, 4> palette{};
    std::array<png_byte, 4> alphas{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const Colour& colour = spec.quadrants[i];
        palette[i] = {static_cast<png_byte>(colour.red >> 8), static_cast<png_byte>(colour.green >> 8),
                      static_cast<png_byte>(colour.blue >> 8)};
        alphas[i] = static_cast<png_byte>(colour.alpha >> 8);
    }
    const int entries = std::min(4, 1 << spec.depth);
    png_set_PLTE(png, info, palette.data(), entries);
    png_set_tRNS(png, info, alphas.data(), entries, nullptr);
}

} // namespace detail

// A picture of width x height at a depth and colour type whose row y is row(y) as libpng takes it
// (every pass of an interlaced picture takes the whole rows), after what before (the palette, a
// comment) writes into its info; empty when libpng refuses to write such a picture.
template <typename RowOf>
std::string WriteRows(int width, int height, int depth, int colourType, bool interlaced, RowOf row,
                      const std::function<void(png_structp, png_infop)>& before = {})
{
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, detail::Append, detail::Flush);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (before)
        before(png, info);
    png_write_info(png, info);
    const int passes = interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < height; ++y) {
            std::vector<png_byte> bytesOfRow = row(y);
            png_write_row(png, bytesOfRow.data());
        }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// Empty when libpng refuses to write such a picture.
inline std::string Write(const Spec& spec)
{
    png_text text{};
    const auto before = [&spec, &text](png_structp png, png_infop info) {
        if (spec.colourType == PNG_COLOR_TYPE_PALETTE)
            detail::WritePalette(png, info, spec);
        if (!spec.comment.empty()) {
            text.compression = PNG_TEXT_COMPRESSION_zTXt;
            text.key = const_cast<png_charp>("Comment");
            text.text = const_cast<png_charp>(spec.comment.c_str());
            text.text_length = spec.comment.size();
            png_set_text(png, info, &text, 1);
        }
    };
    return WriteRows(spec.width, spec.height, spec.depth, spec.colourType, spec.interlaced,
                     [&spec](int y) { return detail::Row(spec, y); }, before);
}

namespace detail {

inline std::uint32_t BigEndian32(std::string_view bytes, std::size_t at)
{
    return std::uint32_t(static_cast<unsigned char>(bytes[at])) << 24 |
           std::uint32_t(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           std::uint32_t(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           std::uint32_t(static_cast<unsigned char>(bytes[at + 3]));
}

inline void AppendBigEndian32(std::string& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((value >> shift) & 0xFF);
}

inline void AppendChunk(std::string& png, std::string_view name, std::string_view data)
{
    AppendBigEndian32(png, static_cast<std::uint32_t>(data.size()));
    std::string named(name);
    named += data;
    png += named;
    AppendBigEndian32(png, static_cast<std::uint32_t>(
                               crc32(0, reinterpret_cast<const Bytef*>(named.data()), static_cast<uInt>(named.size()))));
}

// Raw deflate of bytes ending on a byte boundary with the window forgotten, so that the blocks
// made may follow any others in a stream.
inline std::string Deflated(std::string_view bytes)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FULL_FLUSH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline std::string Inflated(std::string_view zlib)
{
    std::string out;
    z_stream stream{};
    inflateInit(&stream);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zlib.data()));
    stream.avail_in = static_cast<uInt>(zlib.size());
    char buffer[65536];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    return out;
}

} // namespace detail

// The PNG of png with its image data going on past its last row: a valid zlib stream that
// inflates to megabytes more zeros (each of `megabytes` takes about a kilobyte in the file).
// Chunks before the image data are kept; the image data comes in chunks of 64 KiB.
inline std::string WithZerosPastRows(const std::string& png, int megabytes)
{
    std::string before, idat;
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = detail::BigEndian32(png, at);
        const std::string_view name(png.data() + at + 4, 4);
        if (name == "IDAT")
            idat.append(png, at + 8, length);
        else if (name != "IEND" && idat.empty())
            before.append(png, at, 12 + length);
        at += 12 + length;
    }
    const std::string rows = detail::Inflated(idat);
    const std::string zeros(std::size_t(1) << 20, '\0');
    const std::string zeroBlocks = detail::Deflated(zeros);
    std::string stream = "\x78\x9C" + detail::Deflated(rows);
    uLong adler = adler32(1, reinterpret_cast<const Bytef*>(rows.data()), static_cast<uInt>(rows.size()));
    const uLong zerosAdler = adler32(1, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
    for (int i = 0; i < megabytes; ++i) {
        stream += zeroBlocks;
        adler = adler32_combine(adler, zerosAdler, static_cast<z_off_t>(zeros.size()));
    }
    stream.append("\x01\x00\x00\xFF\xFF", 5); // the last block: stored, empty
    detail::AppendBigEndian32(stream, static_cast<std::uint32_t>(adler));
    std::string out = png.substr(0, 8) + before;
    constexpr std::size_t kChunk = 64 * 1024;
    for (std::size_t from = 0; from < stream.size(); from += kChunk)
        detail::AppendChunk(out, "IDAT", std::string_view(stream).substr(from, kChunk));
    detail::AppendChunk(out, "IEND", {});
    return out;
}

} // namespace test_png
