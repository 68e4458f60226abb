// What pictures take decoded: the size a picture is held at for the size it is drawn, what a
// decode takes by the coding of its picture, and the gate that bounds the decodes under way
// together.

#include "pictures/DecodeGate.h"
#include "pictures/HeldPictureSize.h"
#include "pictures/PictureBounds.h"
#include "pictures/PictureCoding.h"
#include "pictures/PictureHeads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using pictures::PictureCoding;
using pictures::PictureSize;

struct SideCase {
    int drawn;
    int whole;
    int held;
};

// Steps: 8 below 64 pixels; 8 from 64 to 128; 64 from 512 to 1024; 512 from 4096 to 8192.
TEST(HeldPictureSize, TheDrawnSideRoundedUpToItsStepNeverPastThePicture)
{
    const SideCase cases[] = {
        {579, 5792, 640},   // a picture of 5.792 m at 100 pixels per metre
        {4633, 5792, 5120}, // the same at 800
        {289, 5792, 320},   // at 50
        {640, 5792, 640},   // on a step
        {641, 5792, 704},
        {1000, 5792, 1024},
        {64, 5792, 64},
        {65, 5792, 72},
        {50, 5792, 56},
        {5, 5792, 8},
        {579, 600, 600},    // the step would pass the picture
        {700, 600, 600},    // drawn larger than the picture
        {600, 600, 600},
        {0, 600, 0},
        {-3, 600, 0},
        {10, 0, 0},
    };
    for (const SideCase& c : cases)
        EXPECT_EQ(pictures::HeldSide(c.drawn, c.whole), c.held) << c.drawn << " of " << c.whole;
    EXPECT_EQ(pictures::HeldSize({579, 289}, {5792, 2896}), (PictureSize{640, 320}));
}

struct FitCase {
    PictureSize held;
    std::uint64_t bytes;
    PictureSize fitted;
};

TEST(HeldPictureSize, APictureTooLargeForItsShareShrinksByOneFactorDownToItsSteps)
{
    const FitCase cases[] = {
        {{640, 640}, std::uint64_t(64) << 20, {640, 640}},
        {{5120, 5120}, std::uint64_t(64) << 20, {4096, 4096}}, // 0.8 of each side
        {{640, 640}, std::uint64_t(1) << 20, {512, 512}},      // 0.8 again: 512 x 512 x 4 is 1 MiB
        {{1000, 10}, 400, {96, 1}},                           // 0.1: 100 down to its step of 8
        {{5120, 4096}, 20000000, {2304, 1920}},               // 125/256: 2500 and 2000 down to 256 and 128
        {{8, 8}, 3, {1, 1}},                                  // never below a pixel
    };
    for (const FitCase& c : cases) {
        const PictureSize fitted = pictures::FitWithin(c.held, c.bytes);
        EXPECT_EQ(fitted, c.fitted) << c.held.width << " x " << c.held.height << " in " << c.bytes;
    }
}

// Each step the fitting gives is one the rounding up gives too: a picture held at its share is
// not decoded again for a drawn size within the same step.
TEST(HeldPictureSize, FittedSidesLieOnSteps)
{
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        const PictureSize held{int(random() % 8192) + 1, int(random() % 8192) + 1};
        const std::uint64_t bytes = random() % (std::uint64_t(300) << 20);
        const PictureSize fitted = pictures::FitWithin(held, bytes);
        ASSERT_TRUE(pictures::HeldBytes(fitted) <= bytes || fitted == (PictureSize{1, 1})) << i;
        ASSERT_LE(fitted.width, held.width);
        ASSERT_LE(fitted.height, held.height);
        if (fitted != held) {
            for (int side : {fitted.width, fitted.height}) {
                if (side >= 8) {
                    ASSERT_EQ(pictures::HeldSide(side, 8192), side) << i;
                }
            }
        }
    }
}

std::string Png(int width, int height, int depth, int interlace)
{
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    bytes += std::string("\0\0\0\x0dIHDR", 8);
    for (int value : {width, height})
        for (int shift : {24, 16, 8, 0})
            bytes += static_cast<char>((value >> shift) & 0xFF);
    bytes += static_cast<char>(depth);
    bytes += '\x02'; // RGB
    bytes += std::string("\0\0", 2);
    bytes += static_cast<char>(interlace);
    return bytes + "crc!";
}

// A JPEG's head up to its frame header: an application segment, then the frame of the marker
// with its components' sampling (horizontal << 4 | vertical).
std::string Jpeg(unsigned marker, int width, int height, std::vector<unsigned> sampling)
{
    std::string bytes = "\xFF\xD8\xFF\xE0";
    bytes += std::string("\0\x06JFIF", 6);
    bytes += "\xFF\xFF"; // a fill byte before the next marker
    bytes += static_cast<char>(marker);
    const int length = 8 + 3 * static_cast<int>(sampling.size());
    bytes += static_cast<char>(length >> 8);
    bytes += static_cast<char>(length & 0xFF);
    bytes += '\x08';
    bytes += static_cast<char>(height >> 8);
    bytes += static_cast<char>(height & 0xFF);
    bytes += static_cast<char>(width >> 8);
    bytes += static_cast<char>(width & 0xFF);
    bytes += static_cast<char>(sampling.size());
    for (std::size_t c = 0; c < sampling.size(); ++c) {
        bytes += static_cast<char>(c + 1);
        bytes += static_cast<char>(sampling[c]);
        bytes += '\0';
    }
    return bytes;
}

// A GIF's head: a logical screen, a table of 2 colours, a graphic control extension with the
// disposal when one is given, and the descriptor of a frame (its data does not matter here).
void AppendLittleEndian(std::string& bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A BMP's file header and an information header of infoBytes (12: the old one, of 16-bit sides).
std::string Bmp(std::uint32_t infoBytes, int width, int height)
{
    std::string bytes = "BM";
    AppendLittleEndian(bytes, 0, 4);
    AppendLittleEndian(bytes, 0, 4);
    AppendLittleEndian(bytes, 14 + infoBytes, 4);
    AppendLittleEndian(bytes, infoBytes, 4);
    const int sideBytes = infoBytes == 12 ? 2 : 4;
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(width), sideBytes);
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(height), sideBytes);
    AppendLittleEndian(bytes, 1, 2);  // planes
    AppendLittleEndian(bytes, 24, 2); // bits a pixel
    bytes.resize(14 + infoBytes, '\0');
    return bytes;
}

// An icon of one entry of 0 x 0, holding picture.
std::string Icon(const std::string& picture)
{
    std::string bytes;
    for (const auto& [value, count] : {std::pair{0u, 2}, std::pair{1u, 2}, std::pair{1u, 2}, std::pair{0u, 4},
                                       std::pair{1u, 2}, std::pair{32u, 2},
                                       std::pair{static_cast<unsigned>(picture.size()), 4}, std::pair{22u, 4}})
        AppendLittleEndian(bytes, value, count);
    return bytes + picture;
}

std::string Gif(int screenWidth, int screenHeight, int left, int top, int width, int height, int disposal = -1)
{
    std::string bytes = "GIF89a";
    const auto word = [&bytes](int value) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>((value >> 8) & 0xFF);
    };
    word(screenWidth);
    word(screenHeight);
    bytes += std::string("\x80\0\0", 3) + std::string(6, '\x40');
    bytes += "!\xFF\x0BNETSCAPE2.0\x03\x01";
    bytes += std::string("\0\0\0", 3); // a looping extension: blocks are skipped by their lengths
    if (disposal >= 0)
        bytes += std::string("!\xF9\x04", 3) + static_cast<char>(disposal << 2) + std::string(4, '\0');
    bytes += ',';
    for (int value : {left, top, width, height})
        word(value);
    return bytes + std::string("\0\x02\x02\x4C\x01\0;", 7);
}

struct CostCase {
    const char* what;
    std::string bytes;
    PictureSize held;
    PictureCoding::Kind kind;
    PictureSize size;
    std::uint64_t picture;
    std::uint64_t total;
};

// The numbers: libpng holds two rows at 8 bytes a pixel (and 64 bytes each besides) and 128 KiB of
// its own; a PNG's rows are read at 4 bytes a pixel and premultiplied at 4 more; the scaler takes
// 36 bytes for each column it scales to; a picture decoded whole is scaled in strips of 16 rows
// made 4 bytes a pixel; the picture made takes 4 bytes a pixel.
TEST(PictureCoding, WhatADecodeTakesByWhatItsDecoderMakes)
{
    constexpr std::uint64_t kMost = pictures::kMaxPictureDecodeBytes;
    // Untold: 128 MiB; strips of 8192 (524,288), the scaler to 8192 (294,912), and a picture of
    // the most one may hold (64 MiB).
    constexpr std::uint64_t kUntold = kMost + 524288 + 294912 + 67108864;
    const CostCase cases[] = {
        // libpng: 2 x (5792 x 8 + 64) + 131,072 = 223,872; rows: 2 x 5792 x 4 = 46,336. The scaler:
        // 640 x 36 = 23,040; held: 640 x 640 x 4 = 1,638,400.
        {"PNG in rows", Png(5792, 5792, 8, 0), {640, 640}, PictureCoding::Kind::PngRows, {5792, 5792}, 270208,
         270208 + 23040 + 1638400},
        // libpng: 2 x (6000 x 8 + 64) + 131,072 = 227,200, rows 48,000.
        {"PNG of 16 bits in rows", Png(6000, 4000, 16, 0), {640, 416}, PictureCoding::Kind::PngRows, {6000, 4000},
         275200, 275200 + 23040 + 1064960},
        // The rows, the picture whole at 4 bytes a pixel (134,189,056) and a pointer to each row.
        {"interlaced PNG", Png(5792, 5792, 8, 1), {640, 640}, PictureCoding::Kind::PngInterlaced, {5792, 5792},
         270208 + 134189056 + 46336, 270208 + 134189056 + 46336 + 23040 + 1638400},
        // libpng: 2 x (800 + 64) + 131,072 = 132,800; rows 800; whole 40,000; pointers 800.
        {"interlaced PNG of 16 bits", Png(100, 100, 16, 1), {56, 56}, PictureCoding::Kind::PngInterlaced, {100, 100},
         174400, 174400 + 2016 + 12544},
        // Blocks of 4:2:0 over 500 x 500 MCUs: 4 of Y and 1 each of Cb and Cr, 128 bytes each;
        // decoded at 1/8 (1000 x 1000 x 4) for 800 x 800, scaled from there: strips 64,000, the
        // scaler 28,800.
        {"progressive JPEG", Jpeg(0xC2, 8000, 8000, {0x22, 0x11, 0x11}), {800, 800},
         PictureCoding::Kind::JpegProgressive, {8000, 8000}, 192000000,
         192000000 + 4000000 + 92800 + 2560000},
        // One component at 1 x 1: 1000 x 1000 blocks; decoded grey at 3/8 (3000 x 3000) and made
        // colour to be scaled (5 bytes a pixel) for 2500 x 2500: strips 192,000, scaler 90,000.
        {"progressive grey JPEG", Jpeg(0xC2, 8000, 8000, {0x11}), {2500, 2500}, PictureCoding::Kind::JpegProgressive,
         {8000, 8000}, 128000000, 128000000 + 45000000 + 282000 + 25000000},
        // Four components at 1 x 1: 500 x 375 blocks each; decoded at 1/8 (500 x 375): strips 32,000,
        // the scaler 3,744.
        {"progressive CMYK JPEG", Jpeg(0xC2, 4000, 3000, {0x11, 0x11, 0x11, 0x11}), {104, 104},
         PictureCoding::Kind::JpegProgressive, {4000, 3000}, 96000000, 96000000 + 750000 + 35744 + 43264},
        // 7000 x 5000 drawn at 700 x 500, held 704 x 512: two rows of 8 bytes a pixel; decoded at 1/8
        // (875 x 625): strips 56,000, the scaler 25,344.
        {"sequential JPEG", Jpeg(0xC0, 7000, 5000, {0x22, 0x11, 0x11}), {704, 512}, PictureCoding::Kind::JpegSequential,
         {7000, 5000}, 112000, 112000 + 2187500 + 81344 + 1441792},
        // The screen of 5000 x 5000 at 4 bytes a pixel, whatever the frame; strips 320,000, the
        // scaler 18,432.
        {"GIF of a large screen and a small frame", Gif(5000, 5000, 0, 0, 1, 1), {512, 512}, PictureCoding::Kind::Gif,
         {5000, 5000}, 100000000, 100000000 + 338432 + 1048576},
        // What the first frame covers is copied before it is drawn: twice 640 x 480 x 4; strips
        // 40,960, the scaler 2,304.
        {"GIF whose frame restores what it covers", Gif(640, 480, 0, 0, 640, 480, 3), {64, 48},
         PictureCoding::Kind::Gif, {640, 480}, 2457600, 2457600 + 43264 + 12288},
        // A screen of 0 takes the frame's far edges: 40 x 60; strips 2,560, the scaler 288.
        {"GIF of no screen", Gif(0, 0, 10, 20, 30, 40), {8, 8}, PictureCoding::Kind::Gif, {40, 60}, 9600,
         9600 + 2848 + 256},
        {"GIF cut before its frame", Gif(640, 480, 0, 0, 640, 480).substr(0, 40), {}, PictureCoding::Kind::Untold, {},
         kMost, kUntold},
        {"GIF of another version", "GIF88a" + Gif(640, 480, 0, 0, 1, 1).substr(6), {}, PictureCoding::Kind::Untold, {},
         kMost, kUntold},
        {"JPEG with a sampling of 0", Jpeg(0xC0, 100, 100, {0x20}), {}, PictureCoding::Kind::Untold, {}, kMost,
         kUntold},
        {"JPEG cut in its frame", Jpeg(0xC2, 100, 100, {0x22, 0x11, 0x11}).substr(0, 20), {},
         PictureCoding::Kind::Untold, {}, kMost, kUntold},
        {"JPEG whose data comes before a frame", "\xFF\xD8\xFF\xDA\x00\x02", {}, PictureCoding::Kind::Untold, {}, kMost,
         kUntold},
        {"JPEG of a height told later", Jpeg(0xC0, 100, 0, {0x11}), {}, PictureCoding::Kind::Untold, {}, kMost,
         kUntold},
        {"PNG without its header", std::string("\x89PNG\r\n\x1a\n", 8), {}, PictureCoding::Kind::Untold, {}, kMost,
         kUntold},
        {"PNG of no width", Png(0, 10, 8, 0), {}, PictureCoding::Kind::Untold, {}, kMost, kUntold},
        {"a format not told", "BM6\0\0\0", {}, PictureCoding::Kind::Untold, {}, kMost, kUntold},
        // Decoded whole by a reader that takes room for 4 bytes a pixel: 8000 x 6000 x 4 =
        // 192,000,000; strips of 8000 (512,000), the scaler to 800 (28,800), held 800 x 600 x 4.
        {"BMP", Bmp(40, 8000, -6000), {800, 600}, PictureCoding::Kind::Whole, {8000, 6000}, 192000000,
         192000000 + 540800 + 1920000},
        // An old header: sides of 16 bits. 300 x 200 x 4 = 240,000; strips 19,200, scaler 1,152 (to 32).
        {"BMP of an old header", Bmp(12, 300, 200), {32, 32}, PictureCoding::Kind::Whole, {300, 200}, 240000,
         240000 + 20352 + 4096},
        {"PGM", "P5 # grey\n640\t480\n255\n", {64, 48}, PictureCoding::Kind::Whole, {640, 480}, 1228800,
         1228800 + 40960 + 2304 + 12288},
        {"XPM", "/* XPM */\nstatic char *x[] = {\n\"64 32 2 1\",", {64, 32}, PictureCoding::Kind::Whole, {64, 32},
         8192, 8192 + 4096 + 2304 + 8192},
        {"XBM", "/* a mark */\n#define mark_width 16\n#define mark_height 8\n", {16, 8}, PictureCoding::Kind::Whole,
         {16, 8}, 512, 512 + 1024 + 576 + 512},
        // An icon's bitmap entry of 0 x 0 takes its header's sides, of the height half: 256 x 128.
        {"icon of a bitmap", Icon(Bmp(40, 256, 256).substr(14)), {16, 8}, PictureCoding::Kind::Whole, {256, 128},
         131072, 131072 + 16384 + 576 + 512},
        // The PNG in an icon is costed as any PNG: 2 x (5792 x 8 + 64) + 131,072 + 2 x 5792 x 4.
        {"icon of a PNG", Icon(Png(5792, 5792, 8, 0)), {640, 640}, PictureCoding::Kind::PngRows, {5792, 5792}, 270208,
         270208 + 23040 + 1638400},
        {"icon of nothing", Icon(""), {}, PictureCoding::Kind::Untold, {}, kMost, kUntold},
    };
    for (const CostCase& c : cases) {
        const PictureCoding coding = pictures::CodingOf(c.bytes);
        EXPECT_EQ(coding.kind, c.kind) << c.what;
        EXPECT_EQ(coding.size, c.size) << c.what;
        const pictures::DecodeCost cost = pictures::CostToDecode(coding, c.held, kMost);
        EXPECT_EQ(cost.picture, c.picture) << c.what;
        EXPECT_EQ(cost.total, c.total) << c.what;
    }
}

// Any bytes read as a head: no crash, a kind, a size exactly when it is told, and a cost that grows
// with the size held.
TEST(PictureCoding, AnyBytesHaveACoding)
{
    std::mt19937 random(5);
    const std::string heads[] = {Png(10, 10, 8, 0), Jpeg(0xC2, 64, 64, {0x22, 0x11, 0x11}), Gif(64, 64, 0, 0, 8, 8, 3)};
    for (int i = 0; i < 6000; ++i) {
        const std::string& head = heads[i % 3];
        std::string bytes = head.substr(0, random() % (head.size() + 1));
        for (char& byte : bytes)
            if (random() % 8 == 0)
                byte = static_cast<char>(random());
        const PictureCoding coding = pictures::CodingOf(bytes);
        ASSERT_EQ(coding.IsTold(), !coding.size.IsEmpty()) << i;
        const pictures::DecodeCost small = pictures::CostToDecode(coding, {1, 1}, pictures::kMaxPictureDecodeBytes);
        const pictures::DecodeCost large = pictures::CostToDecode(coding, {8, 8}, pictures::kMaxPictureDecodeBytes);
        ASSERT_LE(small.picture, small.total);
        ASSERT_LE(small.total, large.total) << i;
    }
}

// Decodes that fit side by side enter at once; one that does not waits until room comes back.
TEST(DecodeGate, ADecodeWaitsForItsRoomAndEntersWhenItComesBack)
{
    pictures::DecodeGate gate(100);
    auto first = gate.Enter(60, nullptr);
    ASSERT_TRUE(first);
    auto second = gate.Enter(40, nullptr);
    ASSERT_TRUE(second);
    EXPECT_EQ(gate.Inside(), 100u);

    std::atomic<bool> entered = false;
    std::thread third([&gate, &entered] {
        auto pass = gate.Enter(50, nullptr);
        entered = pass.has_value();
    });
    while (gate.Waiting() != 1)
        std::this_thread::yield();
    EXPECT_FALSE(entered);
    second.reset();
    EXPECT_FALSE(entered) << "40 left: 50 does not fit";
    first.reset();
    third.join();
    EXPECT_TRUE(entered);
    EXPECT_EQ(gate.Inside(), 0u);
}

TEST(DecodeGate, ADecodeLargerThanTheGateEntersAlone)
{
    pictures::DecodeGate gate(100);
    auto alone = gate.Enter(500, nullptr);
    ASSERT_TRUE(alone);
    std::thread small([&gate] { EXPECT_TRUE(gate.Enter(1, nullptr)); });
    while (gate.Waiting() != 1)
        std::this_thread::yield();
    alone.reset();
    small.join();
}

// Decodes enter in the order they came: a small one that would fit does not pass a large one
// waiting before it.
TEST(DecodeGate, DecodesEnterInTheOrderTheyCame)
{
    pictures::DecodeGate gate(100);
    auto inside = gate.Enter(60, nullptr);
    std::thread large([&gate] { EXPECT_TRUE(gate.Enter(80, nullptr)); });
    while (gate.Waiting() != 1)
        std::this_thread::yield();
    std::thread small([&gate] { EXPECT_TRUE(gate.Enter(10, nullptr)); });
    while (gate.Waiting() != 2)
        std::this_thread::yield();
    EXPECT_EQ(gate.Inside(), 60u) << "10 fits beside 60, yet waits behind 80";
    inside.reset();
    large.join();
    small.join();
    EXPECT_EQ(gate.Inside(), 0u);
}

// A decode no longer wanted stops waiting once the gate is woken, and so does every decode when
// the gate closes; the decodes behind it go on. A wait that ends so is no entry.
TEST(DecodeGate, AWaitEndsWhenTheDecodeIsNoLongerWantedOrTheGateCloses)
{
    pictures::DecodeGate gate(100);
    auto inside = gate.Enter(100, nullptr);
    std::atomic<bool> unwanted = false;
    std::atomic<int> given = 0;
    std::thread cancelled([&] { given += gate.Enter(10, [&unwanted] { return unwanted.load(); }) ? 0 : 1; });
    while (gate.Waiting() != 1)
        std::this_thread::yield();
    std::thread behind([&] { given += gate.Enter(10, nullptr) ? 0 : 10; });
    while (gate.Waiting() != 2)
        std::this_thread::yield();
    unwanted = true;
    gate.Wake();
    cancelled.join();
    EXPECT_EQ(given, 1);
    gate.Close();
    behind.join();
    EXPECT_EQ(given, 11);
    EXPECT_FALSE(gate.Enter(1, nullptr)) << "closed";
    EXPECT_EQ(gate.Entries(), 1u) << "only the first entered";
}

// Threads entering and leaving with random sizes: whenever a decode is inside, the decodes inside
// take at most the bound, or it is alone.
TEST(DecodeGate, TheDecodesInsideStayWithinTheBound)
{
    constexpr std::uint64_t kBound = 1000;
    pictures::DecodeGate gate(kBound);
    std::atomic<std::uint64_t> used = 0;
    std::atomic<int> inside = 0;
    std::atomic<bool> broken = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            std::mt19937 random(static_cast<unsigned>(t));
            for (int i = 0; i < 300; ++i) {
                const std::uint64_t bytes = random() % 10 == 0 ? 1500 : random() % 600;
                auto pass = gate.Enter(bytes, nullptr);
                const std::uint64_t now = used += bytes;
                const int count = ++inside;
                if (now > kBound && count > 1)
                    broken = true;
                --inside;
                used -= bytes;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(broken);
    EXPECT_EQ(gate.Inside(), 0u);
}

} // namespace
