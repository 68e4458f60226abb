#pragma once

// Pictures of every format the intake takes, made for the tests and benchmarks at the sizes their
// heads tell: PNGs of four coloured quadrants, an interlaced PNG whose head tells another size
// than its pixels, a run-length coded BMP, a PBM, an icon holding a PNG, a GIF whose screen is
// far larger than its one pixel.

#include "support/TestPng.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace format_pictures {

inline constexpr std::array<test_png::Colour, 4> kQuadrants = {test_png::Colour{0xC8C8, 0x1E1E, 0x1E1E},
                                                        test_png::Colour{0x1E1E, 0xA0A0, 0x3C3C},
                                                        test_png::Colour{0x2828, 0x4646, 0xC8C8},
                                                        test_png::Colour{0xE6E6, 0xC8C8, 0x2828}};

inline QByteArray Bytes(const std::string& bytes) { return QByteArray::fromStdString(bytes); }

inline QByteArray Png(int width, int height)
{
    return Bytes(test_png::Write(test_png::Quadrants(width, height, 8, PNG_COLOR_TYPE_RGB, false, kQuadrants)));
}

inline void AppendLittleEndian(QByteArray& bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An interlaced PNG whose header tells width x height over the pixels of a smaller one: refused
// from its head, it is never read.
inline QByteArray InterlacedPngHead(int width, int height)
{
    QByteArray bytes =
        Bytes(test_png::Write(test_png::Quadrants(16, 16, 8, PNG_COLOR_TYPE_RGB, true, kQuadrants)));
    for (int i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<char>((width >> (24 - 8 * i)) & 0xFF);
        bytes[20 + i] = static_cast<char>((height >> (24 - 8 * i)) & 0xFF);
    }
    return bytes;
}

// A BMP of 8 bits a pixel, each row run-length coded in runs of at most 255 pixels of one grey.
inline QByteArray RunLengthBmp(int width, int height)
{
    QByteArray rows;
    for (int y = 0; y < height; ++y) {
        for (int left = width; left > 0; left -= 255) {
            rows.append(static_cast<char>(std::min(left, 255)));
            rows.append(static_cast<char>(y & 0xFF));
        }
        rows.append("\x00\x00", 2); // the end of a row
    }
    rows.append("\x00\x01", 2); // the end of the picture
    QByteArray palette;
    for (int i = 0; i < 256; ++i)
        AppendLittleEndian(palette, static_cast<std::uint32_t>(i * 0x010101), 4);
    const std::uint32_t pixelsAt = 14 + 40 + static_cast<std::uint32_t>(palette.size());
    QByteArray bytes("BM");
    AppendLittleEndian(bytes, pixelsAt + static_cast<std::uint32_t>(rows.size()), 4);
    AppendLittleEndian(bytes, 0, 4);
    AppendLittleEndian(bytes, pixelsAt, 4);
    for (const auto& [value, count] : std::initializer_list<std::pair<std::uint32_t, int>>{
             {40, 4}, {static_cast<std::uint32_t>(width), 4}, {static_cast<std::uint32_t>(height), 4}, {1, 2}, {8, 2},
             {1, 4} /* run-length coded */, {static_cast<std::uint32_t>(rows.size()), 4}, {2835, 4}, {2835, 4},
             {256, 4}, {0, 4}})
        AppendLittleEndian(bytes, value, count);
    return bytes + palette + rows;
}

// A bitmap of one bit a pixel, stored as bytes.
inline QByteArray Pbm(int width, int height)
{
    return "P4\n# made here\n" + QByteArray::number(width) + " " + QByteArray::number(height) + "\n" +
           QByteArray(static_cast<qsizetype>((width + 7) / 8) * height, '\x55');
}

// An icon of one entry that tells 0 x 0 (256 pixels), holding a PNG.
inline QByteArray Icon(const QByteArray& png)
{
    QByteArray bytes;
    for (const auto& [value, count] : std::initializer_list<std::pair<std::uint32_t, int>>{
             {0, 2}, {1, 2}, {1, 2}, {0, 4}, {1, 2}, {32, 2}, {static_cast<std::uint32_t>(png.size()), 4}, {22, 4}})
        AppendLittleEndian(bytes, value, count);
    return bytes + png;
}

// A GIF of a screen of width x height and a frame of one pixel.
inline QByteArray GifScreen(int width, int height)
{
    QByteArray bytes("GIF89a");
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(width), 2);
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(height), 2);
    bytes.append("\x80\x00\x00\x20\x40\xA0\xF0\xC0\x10,\0\0\0\0\x01\0\x01\0\0\x02\x02\x4C\x01\0\x3B", 29);
    return bytes;
}

} // namespace format_pictures
