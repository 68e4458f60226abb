// Pictures are costed and held by what their decoder makes, not by what their head tells: a GIF
// decodes at the size of its logical screen, whatever its frame; a PNG of 16 bits a channel, of a
// palette or of greys is read at the size it is drawn like any other; an icon whose entry tells
// 16 x 16 pixels may hold a far larger picture. A layout of 40 of any of these opens within the
// budgets of pictures held and decoding; a refused picture says why and what the bound is, and its
// bitmap shows it has none at once. Pictures of the sheet go to the build tree.

#include "DesignerTestSupport.h"
#include "PictureLayoutTest.h"
#include "support/TestJpeg.h"
#include "support/TestPng.h"
#include "designer/BildCtrl.h"
#include "designer/DropClip.h"
#include "designer/PictureIntake.h"
#include "designer/Sonvard3Test1.h"
#include "base/XmlReading.h"
#include "rack/ElementXml.h"
#include "rack/Geometry.h"
#include "pictures/HeldPictureSize.h"
#include "rack/LayoutBudget.h"
#include "pictures/PictureCoding.h"
#include "pictures/PictureHeads.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using designer::BildCtrl;
using designer_test::PictureFolder;
using designer_test::WaitUntilTakenIn;

// A GIF as other programs write them, or as someone makes one by hand: a logical screen, a colour
// table of 2 colours, a graphic control extension when a disposal is given, and one frame whose
// data sets its first pixel.
struct GifHead {
    int screenWidth;
    int screenHeight;
    int left;
    int top;
    int width;
    int height;
    int disposal = -1; // none: no graphic control extension
    bool transparent = false;
};

QByteArray Gif(const GifHead& head)
{
    QByteArray bytes("GIF89a");
    const auto word = [&bytes](int value) {
        bytes.append(static_cast<char>(value & 0xFF));
        bytes.append(static_cast<char>((value >> 8) & 0xFF));
    };
    word(head.screenWidth);
    word(head.screenHeight);
    bytes.append("\x80\x00\x00", 3);         // a table of 2 colours; background 0; no aspect
    bytes.append("\x20\x40\xA0\xF0\xC0\x10", 6); // blue-grey, yellow
    if (head.disposal >= 0) {
        bytes.append("\x21\xF9\x04", 3);
        bytes.append(static_cast<char>(head.disposal << 2 | (head.transparent ? 1 : 0)));
        bytes.append("\x00\x00\x00\x00", 4); // no delay, transparent index 0, end of blocks
    }
    bytes.append(',');
    word(head.left);
    word(head.top);
    word(head.width);
    word(head.height);
    bytes.append('\x00');
    // Codes of 3 bits: clear (4), colour 1, end (5); then the end of the data and of the file.
    bytes.append("\x02\x02\x4C\x01\x00\x3B", 6);
    return bytes;
}

// An icon whose one entry tells 16 x 16 pixels, holding a PNG of its own size.
QByteArray Icon(const QByteArray& png)
{
    QByteArray bytes;
    const auto word = [&bytes](unsigned value) {
        bytes.append(static_cast<char>(value & 0xFF));
        bytes.append(static_cast<char>((value >> 8) & 0xFF));
    };
    word(0);
    word(1); // an icon
    word(1); // of one entry
    bytes.append("\x10\x10\x00\x00", 4);
    word(1);  // planes
    word(32); // bits a pixel
    word(static_cast<unsigned>(png.size()) & 0xFFFF);
    word(static_cast<unsigned>(png.size()) >> 16);
    word(22); // where the picture starts
    word(0);
    return bytes + png;
}

constexpr test_png::Colour kRed{0xC8C8, 0x1E1E, 0x1E1E}, kGreen{0x1E1E, 0xA0A0, 0x3C3C},
    kBlue{0x2828, 0x4646, 0xC8C8}, kYellow{0xE6E6, 0xC8C8, 0x2828};

QByteArray Png(int width, int height, int depth, int colourType, bool interlaced = false)
{
    const std::array<test_png::Colour, 4> quadrants = {kRed, kGreen, kBlue, kYellow};
    const std::string bytes = test_png::Write(test_png::Quadrants(width, height, depth, colourType, interlaced, quadrants));
    EXPECT_FALSE(bytes.empty()) << width << " x " << height;
    return QByteArray::fromStdString(bytes);
}

QByteArray Wrapped(const std::string& bytes) { return QByteArray::fromStdString(bytes); }

// The colour at the centre of each quadrant of an image, as 8-bit red, green, blue.
void ExpectQuadrants(const QImage& image, const std::array<QColor, 4>& colours, int tolerance, const std::string& what)
{
    const QPoint centres[] = {{image.width() / 4, image.height() / 4},
                              {image.width() * 3 / 4, image.height() / 4},
                              {image.width() / 4, image.height() * 3 / 4},
                              {image.width() * 3 / 4, image.height() * 3 / 4}};
    for (std::size_t i = 0; i < 4; ++i) {
        const QColor seen = image.pixelColor(centres[i]);
        EXPECT_NEAR(seen.red(), colours[i].red(), tolerance) << what << " quadrant " << i;
        EXPECT_NEAR(seen.green(), colours[i].green(), tolerance) << what << " quadrant " << i;
        EXPECT_NEAR(seen.blue(), colours[i].blue(), tolerance) << what << " quadrant " << i;
    }
}

const std::array<QColor, 4> kQuadrantColours = {QColor(200, 30, 30), QColor(30, 160, 60), QColor(40, 70, 200),
                                                 QColor(230, 200, 40)};

std::string Layout(const QByteArray& picture, int count, float side)
{
    std::string digits;
    rack::AppendHex(digits, std::string_view(picture.constData(), static_cast<std::size_t>(picture.size())));
    std::string text = "<GUI-Objects>";
    for (int i = 0; i < count; ++i)
        text += "<BitmapCtrl><Name>picture " + std::to_string(i) + "</Name><Bild>" + digits +
                "</Bild><ScreenSizeV cx=\"" + std::to_string(side) + "\" cy=\"" + std::to_string(side) +
                "\"/><PosV x=\"" + std::to_string(float(i % 8) * (side + 0.1f)) + "\" y=\"" +
                std::to_string(float(i / 8) * (side + 0.1f)) + "\"/></BitmapCtrl>";
    return text + "</GUI-Objects>";
}

class PicturesAsDecodedTest : public designer_test::PictureLayoutTest {
protected:
    // Every bitmap's picture is in: held at the size it is drawn now, or refused.
    bool AllIn() const
    {
        const std::vector<BildCtrl*> bitmaps = Bitmaps();
        return std::all_of(bitmaps.begin(), bitmaps.end(), [](const BildCtrl* bitmap) {
            return bitmap->IsDamaged() ? !bitmap->IsReadingPicture() : IsHeld(*bitmap);
        });
    }
    bool WaitUntilAllIn(int ms = 180000) const
    {
        return QTest::qWaitFor([this] { return AllIn(); }, ms);
    }
};

struct DecodedCase {
    const char* id;
    const char* name;
    std::function<QByteArray()> bytes;
    QSize own;                       // the picture its decoder makes
    std::array<QColor, 4> quadrants; // the colours at the centres of its quadrants
    int bitmaps = 40;
};

void PrintTo(const DecodedCase& c, std::ostream* out) { *out << c.name; }

class LayoutOfPicturesAsDecoded : public PicturesAsDecodedTest,
                                  public ::testing::WithParamInterface<DecodedCase> {};

// 40 bitmaps of 1 m x 1 m, each holding a copy of the picture, drawn at 100 x 100 pixels: each
// holds 104 x 104 (100 in steps of 8) of the picture its decoder makes, and the process never
// grows by more than the pictures held and the decodes under way may take (256 MiB each). Pictures
// whose decode takes 128 MiB are decoded one at a time, seconds each on a busy machine: 12 of
// them (12 of the 35-byte GIF had taken 1.5 GB).
TEST_P(LayoutOfPicturesAsDecoded, OpensWithinTheBudgetsOfPicturesHeldAndDecoding)
{
    const DecodedCase& c = GetParam();
    const QByteArray picture = c.bytes();
    ASSERT_LE(static_cast<std::uint64_t>(picture.size()), pictures::kMaxImageBytes);
    const std::string layout = Layout(picture, c.bitmaps, 1.0f);
    designer_test::ResetPeakMemory();
    const long before = designer_test::MemoryKilobytes("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    ASSERT_NO_FATAL_FAILURE(Read(layout));
    ASSERT_TRUE(WaitUntilAllIn()) << c.name;
    const long grownMb = (designer_test::MemoryKilobytes("VmHWM:") - before) / 1024;
    std::printf("%d bitmaps of %s (%lld bytes) in %lld ms; the process grew by at most %ld MB\n", c.bitmaps, c.name,
                static_cast<long long>(picture.size()), static_cast<long long>(clock.elapsed()), grownMb);
    EXPECT_TRUE(told.empty()) << told.front();
    EXPECT_EQ(Bitmaps().size(), static_cast<std::size_t>(c.bitmaps));
    for (const BildCtrl* bitmap : Bitmaps()) {
        EXPECT_EQ(bitmap->Image().size(), QSize(104, 104)) << c.name << ", " << bitmap->GetName();
        EXPECT_EQ(bitmap->PictureSize(), c.own) << c.name << ", " << bitmap->GetName();
    }
    EXPECT_LT(grownMb, static_cast<long>((rack::kMaxHeldPictureBytes + pictures::kMaxDecodingBytes) >> 20)) << c.name;
    ExpectQuadrants(Bitmaps().front()->Image(), c.quadrants, 12, c.name);
}

const QColor kGifBackground(0x20, 0x40, 0xA0);
const QColor kIconColour(30, 60, 120);
// CMYK of 0, 200, 200, 50 and of 200, 0, 150, 50: each of red, green and blue is the share of the
// paper its ink leaves, times what the black leaves, (255 - C) * (255 - K) / 255.
const QColor kCmykLeft(205, 44, 44), kCmykRight(44, 205, 84);
// Greys take the red.
const std::array<QColor, 4> kGreyQuadrants = {QColor(200, 200, 200), QColor(30, 30, 30), QColor(40, 40, 40),
                                              QColor(230, 230, 230)};

QByteArray IconOf4096()
{
    QImage picture(4096, 4096, QImage::Format_ARGB32);
    picture.fill(kIconColour);
    return Icon(designer::KeptForm(picture));
}

INSTANTIATE_TEST_SUITE_P(
    HeadAndDecodeDisagree, LayoutOfPicturesAsDecoded,
    ::testing::Values(
        // 35 bytes: a screen of 5792 x 5792 pixels (128 MiB decoded) and a frame of 1 x 1.
        DecodedCase{"GifScreenOf5792FrameOf1", "a GIF of a 5792 x 5792 screen and a 1 x 1 frame",
                    [] { return Gif({5792, 5792, 0, 0, 1, 1}); },
                    {5792, 5792},
                    {kGifBackground, kGifBackground, kGifBackground, kGifBackground},
                    12},
        DecodedCase{"Png48Bits", "a PNG of 16 bits a channel, 6000 x 4000",
                    [] { return Png(6000, 4000, 16, PNG_COLOR_TYPE_RGB); },
                    {6000, 4000},
                    kQuadrantColours},
        DecodedCase{"PngGrey16Bits", "a grey PNG of 16 bits, 8000 x 8000",
                    [] { return Png(8000, 8000, 16, PNG_COLOR_TYPE_GRAY); },
                    {8000, 8000},
                    kGreyQuadrants},
        DecodedCase{"PngPalette", "a PNG of a palette, 8192 x 8192",
                    [] { return Png(8192, 8192, 8, PNG_COLOR_TYPE_PALETTE); },
                    {8192, 8192},
                    kQuadrantColours},
        DecodedCase{"PngInterlaced64Bits", "an interlaced PNG of 16 bits with alpha, 4000 x 4000",
                    [] { return Png(4000, 4000, 16, PNG_COLOR_TYPE_RGB_ALPHA, true); },
                    {4000, 4000},
                    kQuadrantColours},
        DecodedCase{"JpegProgressiveCmyk", "a progressive CMYK JPEG, 4000 x 3000",
                    [] {
                        return Wrapped(test_jpeg::WriteCmyk(4000, 3000, {0, 200, 200, 50}, {200, 0, 150, 50}, true));
                    },
                    {4000, 3000},
                    {kCmykLeft, kCmykRight, kCmykLeft, kCmykRight}},
        DecodedCase{"IconOfALargerPng", "an icon whose entry tells 16 x 16 of a 4096 x 4096 PNG", IconOf4096,
                    {4096, 4096},
                    {kIconColour, kIconColour, kIconColour, kIconColour},
                    12}),
    [](const ::testing::TestParamInfo<DecodedCase>& info) { return std::string(info.param.id); });

struct DroppedCase {
    const char* name;
    std::function<QByteArray()> bytes;
    QSize own;
    QSize held; // at 100 pixels a metre, where a pixel is a millimetre
    std::array<QColor, 4> quadrants;
};

// A PNG of 16 bits a channel, inside every bound, dropped as a file: it lands at its own size and
// is held at the size it is drawn, as any other PNG, where it had been refused as unreadable. 600
// pixels are held at 640 (steps of 64), 400 at 416 (steps of 32), 820 at 832 (steps of 64), 200 at
// 208 and 150 at 160 (steps of 16).
TEST_F(PicturesAsDecodedTest, APngOf16BitsIsReadAtTheSizeItIsDrawn)
{
    const DroppedCase cases[] = {
        {"48-bit RGB, 6000 x 4000", [] { return Png(6000, 4000, 16, PNG_COLOR_TYPE_RGB); }, {6000, 4000}, {640, 416},
         kQuadrantColours},
        {"16-bit grey, 8192 x 8192", [] { return Png(8192, 8192, 16, PNG_COLOR_TYPE_GRAY); }, {8192, 8192},
         {832, 832}, kGreyQuadrants},
        {"interlaced 64-bit RGBA, 2000 x 1500", [] { return Png(2000, 1500, 16, PNG_COLOR_TYPE_RGB_ALPHA, true); },
         {2000, 1500}, {208, 160}, kQuadrantColours},
    };
    QTemporaryDir folder;
    for (const DroppedCase& c : cases) {
        window->PurgeCtrls();
        const QString file = folder.path() + "/deep.png";
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.bytes());
        }
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(file)});
        designer::DropClip clip(&files, true);
        window->DragAndDrop(QPoint(10, 10), clip);
        ASSERT_TRUE(WaitUntilTakenIn(window->Canvas())) << c.name;
        ASSERT_TRUE(told.empty()) << c.name << ": " << told.front();
        const std::vector<BildCtrl*> bitmaps = Bitmaps();
        ASSERT_EQ(bitmaps.size(), 1u) << c.name;
        ASSERT_TRUE(WaitUntilAllIn()) << c.name;
        EXPECT_EQ(bitmaps.front()->PictureSize(), c.own) << c.name;
        EXPECT_EQ(bitmaps.front()->Image().size(), c.held) << c.name;
        ExpectQuadrants(bitmaps.front()->Image(), c.quadrants, 2, c.name);
        const QImage drawn = bitmaps.front()->grab().toImage();
        ExpectQuadrants(drawn, c.quadrants, 2, c.name);
        const auto index = std::to_string(&c - cases);
        EXPECT_TRUE(drawn.save(QString::fromStdString(PictureFolder() + "/deep_png_" + index + ".png")));
    }
}

// What the window shows of a widget, not drawn afresh.
QImage Shown(const QWidget& widget)
{
    const QPoint at = widget.mapTo(widget.window(), QPoint(0, 0));
    return widget.screen()
        ->grabWindow(widget.window()->winId(), at.x(), at.y(), widget.width(), widget.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// A refused picture's bitmap shows at once that it holds none, without a zoom to paint it again:
// a progressive JPEG of 7000 x 7000 pixels, refused before it is decoded (its coefficients take
// 140.6 MB), and bytes that are no picture. Each refusal says why, and the bound where there is one.
TEST_F(PicturesAsDecodedTest, ARefusedPictureShowsAtOnceThatItsBitmapHasNone)
{
    const QByteArray refused = designer_test::ProgressiveJpegHead(7000, 7000);
    std::string layout = "<GUI-Objects>";
    const std::pair<const char*, QByteArray> pictures[] = {{"refused", refused}, {"damaged", "not a picture"}};
    float top = 0.5f;
    for (const auto& [name, bytes] : pictures) {
        layout += std::string("<BitmapCtrl><Name>") + name + "</Name><Bild>" + rack::ToHex(bytes.toStdString()) +
                  "</Bild><ScreenSizeV cx=\"2\" cy=\"1\"/><PosV x=\"0.5\" y=\"" + std::to_string(top) +
                  "\"/></BitmapCtrl>";
        top += 1.5f;
    }
    ASSERT_NO_FATAL_FAILURE(Read(layout + "</GUI-Objects>"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !told.empty(); }, 20000)) << "the refusals were not told";
    for (BildCtrl* bitmap : Bitmaps()) {
        EXPECT_TRUE(bitmap->IsDamaged()) << bitmap->GetName();
        const QImage drawn = bitmap->grab().toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Shown(*bitmap) == drawn; }, 3000))
            << bitmap->GetName() << " still shows what it showed while its picture came in";
        EXPECT_TRUE(Shown(*bitmap).save(
            QString::fromStdString(PictureFolder() + "/refused_" + bitmap->GetName() + ".png")));
    }
    ASSERT_EQ(told.size(), 1u);
    std::set<std::string> lines;
    for (const QString& line : QString::fromStdString(told.front()).split('\n'))
        lines.insert(line.toStdString());
    EXPECT_EQ(lines, (std::set<std::string>{"The picture of bitmap 'damaged' is no picture the rack layout can show.",
                                            "The picture of bitmap 'refused' is 7000 x 7000 pixels and takes 140.6 MB "
                                            "to decode: a picture may take at most 128 MB to decode."}));
}

struct RefusedCase {
    const char* name;
    std::function<QByteArray()> bytes;
    std::string why; // after its subject
};

// Every picture refused says why and what the bound is, the same whether it comes in as a file or
// with a layout: a GIF whose screen takes 8192 x 8192 x 4 = 256 MiB to decode, whatever its frame;
// a GIF whose screen is wider than a side may be; an interlaced PNG of 6000 x 6000, read whole at
// 4 bytes a pixel (144,000,000) with its rows (2 x (6000 x 8 + 64) + 131,072 for libpng, 2 x 6000 x 4
// for the rows read and premultiplied, 6000 x 8 for the row pointers): 144,323,200 bytes, 137.7 MB;
// a PNG of 16 bits 9000 pixels wide; an icon whose entry tells 16 x 16 and whose PNG is 9000 wide;
// bytes that are no picture.
TEST_F(PicturesAsDecodedTest, EveryRefusedPictureSaysWhyAndWhatTheBoundIs)
{
    const RefusedCase cases[] = {
        {"gif screen", [] { return Gif({8192, 8192, 0, 0, 1, 1}); },
         "is 8192 x 8192 pixels and takes 256 MB to decode: a picture may take at most 128 MB to decode."},
        {"wide gif", [] { return Gif({9000, 20, 0, 0, 1, 1}); },
         "is 9000 x 20 pixels: a picture may have at most 8192 pixels on a side."},
        {"interlaced png", [] { return Png(6000, 6000, 8, PNG_COLOR_TYPE_RGB, true); },
         "is 6000 x 6000 pixels and takes 137.7 MB to decode: a picture may take at most 128 MB to decode."},
        {"wide png", [] { return Png(9000, 10, 16, PNG_COLOR_TYPE_RGB); },
         "is 9000 x 10 pixels: a picture may have at most 8192 pixels on a side."},
        {"wide icon",
         [] {
             QImage wide(9000, 16, QImage::Format_RGB32);
             wide.fill(kIconColour);
             return Icon(designer::KeptForm(wide));
         },
         "is 9000 x 16 pixels: a picture may have at most 8192 pixels on a side."},
        {"damaged", [] { return QByteArray("GIF89a, but then nothing"); }, "is no picture the rack layout can show."},
    };
    QTemporaryDir folder;
    for (const RefusedCase& c : cases) {
        const QByteArray bytes = c.bytes();
        const QString file = folder.path() + "/" + c.name;
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        told.clear();
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(file)});
        designer::DropClip clip(&files, true);
        window->DragAndDrop(QPoint(10, 10), clip);
        ASSERT_TRUE(WaitUntilTakenIn(window->Canvas())) << c.name;
        EXPECT_EQ(told, std::vector<std::string>{std::string(c.name) + " " + c.why}) << "dropped";
        EXPECT_TRUE(window->Tiles().empty()) << c.name;

        told.clear();
        ASSERT_NO_FATAL_FAILURE(Read("<GUI-Objects><BitmapCtrl><Name>" + std::string(c.name) + "</Name><Bild>" +
                                     rack::ToHex(bytes.toStdString()) + "</Bild></BitmapCtrl></GUI-Objects>"));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !told.empty(); }, 20000)) << c.name;
        EXPECT_EQ(told, std::vector<std::string>{"The picture of bitmap '" + std::string(c.name) + "' " + c.why})
            << "with a layout";
        window->PurgeCtrls();
    }
}

struct GifCase {
    GifHead head;
    QSize own;
    std::uint64_t decodeBytes; // what the picture takes decoded: 4 bytes a pixel, twice where its
                               // first frame restores what it covers
};

QImage Decoded(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    return reader.read();
}

// A GIF is costed at the size its decoder makes: its logical screen, whatever its frame tells; a
// side of the screen that is 0 takes the frame's far edge.
TEST(GifDecoding, AGifIsCostedAtTheSizeItsDecoderMakes)
{
    const GifCase cases[] = {
        {{5792, 5792, 0, 0, 1, 1}, {5792, 5792}, 134189056},
        {{5792, 5792, 5791, 5791, 1, 1}, {5792, 5792}, 134189056},
        {{100, 100, 0, 0, 4000, 4000}, {100, 100}, 40000},
        {{0, 0, 3999, 3999, 1, 1}, {4000, 4000}, 64000000},
        {{0, 300, 20, 0, 10, 10}, {30, 300}, 36000},
        {{640, 480, 0, 0, 640, 480, 3}, {640, 480}, 2457600},
        {{640, 480, 0, 0, 320, 240, 2, true}, {640, 480}, 1228800},
    };
    for (const GifCase& c : cases) {
        const QByteArray bytes = Gif(c.head);
        const std::string what = std::to_string(c.head.screenWidth) + " x " + std::to_string(c.head.screenHeight);
        EXPECT_EQ(Decoded(bytes).size(), c.own) << what;
        const pictures::PictureCoding coding = pictures::CodingOf(bytes.toStdString());
        EXPECT_EQ(coding.size, (pictures::PictureSize{c.own.width(), c.own.height()})) << what;
        EXPECT_EQ(pictures::CostToDecode(coding, {8, 8}, pictures::kMaxPictureDecodeBytes).picture, c.decodeBytes) << what;
    }
}

// Heads of every kind, at random: the size a GIF is costed at is the size its decoder makes.
TEST(GifDecoding, AnyGifIsCostedAtTheSizeItsDecoderMakes)
{
    std::mt19937 random(76);
    const auto side = [&random] { return random() % 4 == 0 ? 0 : static_cast<int>(random() % 600) + 1; };
    for (int i = 0; i < 300; ++i) {
        GifHead head{side(), side(), static_cast<int>(random() % 300), static_cast<int>(random() % 300),
                     static_cast<int>(random() % 400) + 1, static_cast<int>(random() % 400) + 1};
        head.disposal = static_cast<int>(random() % 5) - 1;
        head.transparent = random() % 2 == 0;
        const QByteArray bytes = Gif(head);
        const QImage decoded = Decoded(bytes);
        const pictures::PictureCoding coding = pictures::CodingOf(bytes.toStdString());
        ASSERT_EQ(coding.size, (pictures::PictureSize{decoded.width(), decoded.height()}))
            << i << ": " << head.screenWidth << " x " << head.screenHeight << ", frame at " << head.left << ", "
            << head.top << " of " << head.width << " x " << head.height;
    }
}

} // namespace
