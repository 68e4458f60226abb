// Every picture the designer takes in is costed from its head before it is decoded, whatever its
// format, and a refused one is told its cause and the bound it passed; "no picture" is kept for
// bytes that are none. A picture that would keep a decoder busy far beyond its size is not:
// image data past a PNG's last row is not read, and a JPEG of more scans than a picture of its
// colour channels can need, or whose scans visit more blocks than a photograph's, is refused
// before any is decoded, stray bytes between its segments or not; a picture taken is decoded
// within about a second of CPU.

#include "pictures/DecodeGate.h"
#include "pictures/intake/PictureIntake.h"
#include "support/TestJpeg.h"
#include "support/TestPng.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>
#include <functional>
#include <string>
#include <string_view>

namespace intake_bounds_test {

using pictures::Decoding;

constexpr std::array<test_png::Colour, 4> kQuadrants = {test_png::Colour{0xC8C8, 0x1E1E, 0x1E1E},
                                                        test_png::Colour{0x1E1E, 0xA0A0, 0x3C3C},
                                                        test_png::Colour{0x2828, 0x4646, 0xC8C8},
                                                        test_png::Colour{0xE6E6, 0xC8C8, 0x2828}};

QByteArray Bytes(const std::string& bytes) { return QByteArray::fromStdString(bytes); }

QByteArray Png(int width, int height)
{
    return Bytes(test_png::Write(test_png::Quadrants(width, height, 8, PNG_COLOR_TYPE_RGB, false, kQuadrants)));
}

void AppendLittleEndian(QByteArray& bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// An interlaced PNG whose header tells width x height over the pixels of a smaller one: refused
// from its head, it is never read.
QByteArray InterlacedPngHead(int width, int height)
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
QByteArray RunLengthBmp(int width, int height)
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
QByteArray Pbm(int width, int height)
{
    return "P4\n# made here\n" + QByteArray::number(width) + " " + QByteArray::number(height) + "\n" +
           QByteArray(static_cast<qsizetype>((width + 7) / 8) * height, '\x55');
}

// An icon of one entry that tells 0 x 0 (256 pixels), holding a PNG.
QByteArray Icon(const QByteArray& png)
{
    QByteArray bytes;
    for (const auto& [value, count] : std::initializer_list<std::pair<std::uint32_t, int>>{
             {0, 2}, {1, 2}, {1, 2}, {0, 4}, {1, 2}, {32, 2}, {static_cast<std::uint32_t>(png.size()), 4}, {22, 4}})
        AppendLittleEndian(bytes, value, count);
    return bytes + png;
}

// A GIF of a screen of width x height and a frame of one pixel.
QByteArray GifScreen(int width, int height)
{
    QByteArray bytes("GIF89a");
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(width), 2);
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(height), 2);
    bytes.append("\x80\x00\x00\x20\x40\xA0\xF0\xC0\x10,\0\0\0\0\x01\0\x01\0\0\x02\x02\x4C\x01\0\x3B", 29);
    return bytes;
}

// Held at 100 pixels on its longer side at most.
QSize HeldFor(QSize whole) { return whole.boundedTo(QSize(100, 100)); }

QString Untranslated(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

struct IntakeCase {
    const char* name;
    std::function<QByteArray()> bytes;
    QSize taken;         // the picture's own size where it is taken
    std::string refused; // what the user is told where it is not, after "The picture "
};

void PrintTo(const IntakeCase& c, std::ostream* out) { *out << c.name; }

class PictureIntakeBounds : public ::testing::TestWithParam<IntakeCase> {};

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// What a picture taken may take of CPU: about a second (those at the bound take 0.5 to 0.9 s
// here), with room for a loaded machine.
constexpr double kMostCpuSeconds = 2.0;

TEST_P(PictureIntakeBounds, APictureIsTakenOrRefusedWithItsCauseAndBound)
{
    const IntakeCase& c = GetParam();
    const QByteArray bytes = c.bytes();
    const double start = ThreadCpuSeconds();
    const pictures::PictureIntake intake = pictures::TakePictureBytes(bytes, HeldFor, Decoding{});
    EXPECT_LT(ThreadCpuSeconds() - start, kMostCpuSeconds);
    if (c.refused.empty()) {
        ASSERT_TRUE(intake.IsTaken()) << pictures::RefusalText(intake, Untranslated).toStdString();
        EXPECT_EQ(intake.size, c.taken);
        EXPECT_EQ(intake.image.size(), HeldFor(c.taken));
        return;
    }
    EXPECT_FALSE(intake.IsTaken());
    EXPECT_EQ(pictures::RefusalText(intake, Untranslated).toStdString(), "The picture " + c.refused);
}

// libjpeg's progression of a grey picture has 6 scans; each of 64 coefficients in 14 bits is at
// most 896 scans. 20,000 copies of the last scan make 20,006.
INSTANTIATE_TEST_SUITE_P(
    BusyDecoders, PictureIntakeBounds,
    ::testing::Values(
        IntakeCase{"PngWithDataPastItsRows", [] { return Bytes(test_png::WithZerosPastRows(Png(64, 64).toStdString(), 200)); },
                   {64, 64}, ""},
        IntakeCase{"ProgressiveJpegOfTheMostScans",
                   [] { return Bytes(test_jpeg::WithLastScanRepeated(test_jpeg::WriteGrey(64, 48, 90), 890)); },
                   {64, 48}, ""},
        IntakeCase{"ProgressiveJpegOfOneScanMore",
                   [] { return Bytes(test_jpeg::WithLastScanRepeated(test_jpeg::WriteGrey(64, 48, 90), 891)); },
                   {},
                   "is a JPEG of 897 scans, more than it can need: a JPEG of its colour channels needs at most 896 "
                   "scans."},
        IntakeCase{"ProgressiveJpegOf20006Scans",
                   [] { return Bytes(test_jpeg::WithLastScanRepeated(test_jpeg::WriteGrey(4096, 4096, 90), 20000)); },
                   {},
                   "is a JPEG of 20006 scans, more than it can need: a JPEG of its colour channels needs at most 896 "
                   "scans."}),
    [](const ::testing::TestParamInfo<IntakeCase>& info) { return std::string(info.param.name); });

std::string WithStrayZeroBefore(const std::string& jpeg, unsigned marker)
{
    return test_jpeg::WithStrayBytesBefore(jpeg, marker, std::string(1, '\0'));
}

// Four channels of 1024 x 1024, the first sampled 4 x 4 (128 x 128 = 16,384 blocks, each other
// 32 x 32 = 1,024): a DC and an AC scan of each, and the AC scan of the first sent 3,576 times
// more: 3,584 scans, within the 3,584 four channels can need; 3,578 x 16,384 + 6 x 1,024 =
// 58,628,096 blocks visited.
std::string FourChannelsScannedOnTheFirst(bool arithmetic)
{
    return test_jpeg::WithChannelScanRepeated(test_jpeg::Write({1024, 1024, 4, 4, true, arithmetic}), 0, 3576);
}

// Grey 2000 x 1600: 250 x 200 = 50,000 blocks, visited by each of libjpeg's 6 scans and of the
// copies of its last: 240 scans visit 12,000,000 blocks, the most; 241 visit 12,050,000.
std::string GreyOfScans(int scans, bool arithmetic)
{
    return test_jpeg::WithLastScanRepeated(test_jpeg::Write({2000, 1600, 1, 1, true, arithmetic}), scans - 6);
}

const std::string kVisitsPastTheBound = "that visit 12.1 million blocks of 8 x 8 pixels: a JPEG may visit at most 12 "
                                        "million blocks to decode.";

// A stray byte before a segment (after the tables, before the frame or a scan) is skipped by the
// decoder with a warning: the picture is costed and refused as without it.
std::vector<IntakeCase> JpegWorkCases()
{
    return {
        IntakeCase{"StrayByteBeforeTheFrame",
                   [] { return Bytes(WithStrayZeroBefore(test_jpeg::WriteGrey(64, 48, 90), 0xC2)); }, {64, 48}, ""},
        IntakeCase{"StrayByteAfterTheTablesOf20006Scans",
                   [] {
                       return Bytes(WithStrayZeroBefore(
                           test_jpeg::WithLastScanRepeated(test_jpeg::WriteGrey(64, 48, 90), 20000), 0xDA));
                   },
                   {},
                   "is a JPEG of 20006 scans, more than it can need: a JPEG of its colour channels needs at most 896 "
                   "scans."},
        IntakeCase{"StrayByteBeforeTheFrameOfScansOnAFinelySampledChannel",
                   [] { return Bytes(WithStrayZeroBefore(FourChannelsScannedOnTheFirst(false), 0xC2)); }, {},
                   "is a JPEG of 3584 scans that visit 58.7 million blocks of 8 x 8 pixels: a JPEG may visit at most "
                   "12 million blocks to decode."},
        IntakeCase{"ArithmeticCodedScansOnAFinelySampledChannel",
                   [] { return Bytes(FourChannelsScannedOnTheFirst(true)); }, {},
                   "is a JPEG of 3584 scans that visit 58.7 million blocks of 8 x 8 pixels: a JPEG may visit at most "
                   "12 million blocks to decode."},
        IntakeCase{"ScansAtTheMostBlocks", [] { return Bytes(GreyOfScans(240, false)); }, {2000, 1600}, ""},
        IntakeCase{"ScansPastTheMostBlocks", [] { return Bytes(GreyOfScans(241, false)); }, {},
                   "is a JPEG of 241 scans " + kVisitsPastTheBound},
        IntakeCase{"ArithmeticCodedScansAtTheMostBlocks", [] { return Bytes(GreyOfScans(240, true)); }, {2000, 1600},
                   ""},
        IntakeCase{"ArithmeticCodedScansPastTheMostBlocks",
                   [] { return Bytes(WithStrayZeroBefore(GreyOfScans(241, true), 0xDA)); }, {},
                   "is a JPEG of 241 scans " + kVisitsPastTheBound},
        IntakeCase{"JpegWhoseFrameDoesNotRead",
                   [] {
                       std::string jpeg = test_jpeg::WriteGrey(64, 48, 90);
                       const std::size_t frame = test_jpeg::Segments(jpeg)[2].from;
                       jpeg[frame + 5] = jpeg[frame + 6] = 0; // the frame's height: told later
                       return Bytes(jpeg);
                   },
                   {}, "is no picture the rack layout can show."}};
}

INSTANTIATE_TEST_SUITE_P(JpegWork, PictureIntakeBounds, ::testing::ValuesIn(JpegWorkCases()),
                         [](const ::testing::TestParamInfo<IntakeCase>& info) { return std::string(info.param.name); });

// A picture the layout keeps (read from a layout opened, or decoded again at another size) is
// costed and refused as one that comes in.
class KeptPictureBounds : public ::testing::TestWithParam<IntakeCase> {};

TEST_P(KeptPictureBounds, AKeptPictureIsDecodedOrRefusedWithItsCauseAndBound)
{
    const IntakeCase& c = GetParam();
    const QByteArray bytes = c.bytes();
    const double start = ThreadCpuSeconds();
    const pictures::PictureIntake intake = pictures::ReadKeptPicture(bytes, HeldFor, Decoding{});
    EXPECT_LT(ThreadCpuSeconds() - start, kMostCpuSeconds);
    if (c.refused.empty()) {
        ASSERT_TRUE(intake.IsTaken()) << pictures::RefusalText(intake, Untranslated).toStdString();
        EXPECT_EQ(intake.image.size(), HeldFor(c.taken));
        return;
    }
    EXPECT_EQ(pictures::RefusalText(intake, Untranslated).toStdString(), "The picture " + c.refused);
}

INSTANTIATE_TEST_SUITE_P(JpegWork, KeptPictureBounds, ::testing::ValuesIn(JpegWorkCases()),
                         [](const ::testing::TestParamInfo<IntakeCase>& info) { return std::string(info.param.name); });

// A picture refused for its head is refused before it waits for room beside the decodes under way:
// while the gate is full, a JPEG of too many scans is told at once, where it had waited for the
// room its coefficients take and then held it while every scan was decoded.
TEST(PictureIntakeGate, APictureRefusedForItsHeadNeverWaitsAtTheGate)
{
    constexpr std::uint64_t kRoom = std::uint64_t(64) << 20;
    Decoding decoding;
    decoding.gate = std::make_shared<pictures::DecodeGate>(kRoom);
    std::optional<pictures::DecodeGate::Pass> full = decoding.gate->Enter(kRoom, {});
    ASSERT_TRUE(full);
    const QByteArray bytes = Bytes(test_jpeg::WithLastScanRepeated(test_jpeg::WriteGrey(64, 48, 90), 20000));
    auto taken = std::async(std::launch::async, [&] { return pictures::TakePictureBytes(bytes, HeldFor, decoding); });
    const bool told = taken.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    full.reset();
    ASSERT_TRUE(told) << "it waited at the full gate";
    EXPECT_EQ(taken.get().refusal, pictures::PictureIntake::Refusal::TooManyScans);
    EXPECT_EQ(decoding.gate->Waiting(), 0);
}

const std::string kNoPicture = "is no picture the rack layout can show.";

std::string DecodeTakes(const char* size, const char* megabytes)
{
    return std::string("is ") + size + " pixels and takes " + megabytes +
           " MB to decode: a picture may take at most 128 MB to decode.";
}

// A reader that decodes whole takes room for 4 bytes a pixel: 5792 x 5792 x 4 = 134,189,056 bytes
// are within 128 MiB (134,217,728), 5793 x 5793 x 4 = 134,235,396 are 128.02 MiB (told rounded up),
// 8000 x 8000 x 4 = 256,000,000 are 244.14 MiB, 8192 x 8192 x 4 are 256 MiB. A PNG in an icon is read
// as any PNG: a row at a time in rows, whole when interlaced (6000 x 6000: 144,323,200 bytes, 137.7
// MB, as the picture alone). The GIF's screen decodes whole. Pictures whose head tells their size are refused from it,
// never decoded (the XPM is a head alone).
INSTANTIATE_TEST_SUITE_P(
    EveryFormat, PictureIntakeBounds,
    ::testing::Values(
        IntakeCase{"RunLengthBmpAtTheBound", [] { return RunLengthBmp(5792, 5792); }, {5792, 5792}, ""},
        IntakeCase{"RunLengthBmpPastTheBound", [] { return RunLengthBmp(5793, 5793); }, {},
                   DecodeTakes("5793 x 5793", "128.1")},
        IntakeCase{"RunLengthBmpOf8000", [] { return RunLengthBmp(8000, 8000); }, {}, DecodeTakes("8000 x 8000", "244.2")},
        IntakeCase{"RunLengthBmpOf8192", [] { return RunLengthBmp(8192, 8192); }, {}, DecodeTakes("8192 x 8192", "256")},
        IntakeCase{"PbmAtTheBound", [] { return Pbm(5792, 5792); }, {5792, 5792}, ""},
        IntakeCase{"PbmOf8000", [] { return Pbm(8000, 8000); }, {}, DecodeTakes("8000 x 8000", "244.2")},
        IntakeCase{"IconOfAPngOf8192", [] { return Icon(Png(8192, 8192)); }, {8192, 8192}, ""},
        IntakeCase{"IconOfAnInterlacedPng", [] { return Icon(InterlacedPngHead(6000, 6000)); }, {},
                   DecodeTakes("6000 x 6000", "137.7")},
        IntakeCase{"IconOfAWidePng", [] { return Icon(Png(9000, 16)); }, {},
                   "is 9000 x 16 pixels: a picture may have at most 8192 pixels on a side."},
        IntakeCase{"GifAtTheBound", [] { return GifScreen(5792, 5792); }, {5792, 5792}, ""},
        IntakeCase{"GifOf8192", [] { return GifScreen(8192, 8192); }, {}, DecodeTakes("8192 x 8192", "256")},
        IntakeCase{"XpmOf8192", [] { return QByteArray("/* XPM */\nstatic char *big[] = {\n\"8192 8192 2 1\",\n"); },
                   {},
                   DecodeTakes("8192 x 8192", "256")},
        IntakeCase{"XbmTooWide", [] { return QByteArray("#define wide_width 9000\n#define wide_height 8\n"); }, {},
                   "is 9000 x 8 pixels: a picture may have at most 8192 pixels on a side."},
        IntakeCase{"BmpOfADamagedHeader", [] { return QByteArray("BM\x10\0\0\0\0\0\0\0\x0E\0\0\0", 14); }, {},
                   kNoPicture},
        IntakeCase{"Text", [] { return QByteArray("a line of text, no picture\n"); }, {}, kNoPicture}),
    [](const ::testing::TestParamInfo<IntakeCase>& info) { return std::string(info.param.name); });

} // namespace intake_bounds_test
