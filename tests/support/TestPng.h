#pragma once

// PNG bytes made for the tests with libpng: a picture of four quadrants of one colour each, at any
// depth and colour type, in rows or interlaced, as other programs write them (Qt writes neither
// interlaced PNGs nor greys or palettes below 8 bits).

#include <png.h>

#include <array>
#include <cstdint>
#include <string>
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

// Empty when libpng refuses to write such a picture.
inline std::string Write(const Spec& spec)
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
    png_set_IHDR(png, info, static_cast<png_uint_32>(spec.width), static_cast<png_uint_32>(spec.height), spec.depth,
                 spec.colourType, spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (spec.colourType == PNG_COLOR_TYPE_PALETTE)
        detail::WritePalette(png, info, spec);
    png_text text{};
    if (!spec.comment.empty()) {
        text.compression = PNG_TEXT_COMPRESSION_zTXt;
        text.key = const_cast<png_charp>("Comment");
        text.text = const_cast<png_charp>(spec.comment.c_str());
        text.text_length = spec.comment.size();
        png_set_text(png, info, &text, 1);
    }
    png_write_info(png, info);
    const int passes = spec.interlaced ? png_set_interlace_handling(png) : 1;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < spec.height; ++y) {
            std::vector<png_byte> row = detail::Row(spec, y);
            png_write_row(png, row.data());
        }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

} // namespace test_png
