// Every picture the program takes in is costed from its head before it is decoded, whatever its
// format, and a refused one is told its cause and the bound it passed; "no picture" is kept for
// bytes that are none. A picture that would keep a decoder busy far beyond its size is not:
// image data past a PNG's last row is not read, and a JPEG of more scans than a picture of its
// colour channels can need, whose scans visit more blocks than a photograph's or, arithmetic-coded,
// take the work of more coefficients than a photograph's, is refused before any is decoded, stray
// bytes between its segments or not. What the pictures taken here cost in CPU is a benchmark's
// figure (bench_pictures), not a test's: the tests count the work (blocks, coefficients, bytes).

#include "pictures/DecodeGate.h"
#include "pictures/intake/PictureIntake.h"
#include "support/CostlyJpegs.h"
#include "support/FormatPictures.h"
#include "support/TestJpeg.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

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

using namespace format_pictures;

// Held at 100 pixels on its longer side at most.
QSize HeldFor(QSize whole) { return whole.boundedTo(QSize(100, 100)); }

QString Untranslated(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

struct IntakeCase {
    // What the user is told of the picture of these bytes, after "The picture ".
    using Told = std::function<std::string(const QByteArray& bytes)>;

    IntakeCase(const char* name, std::function<QByteArray()> bytes, QSize taken, const std::string& refused)
        : name(name), bytes(std::move(bytes)), taken(taken)
    {
        if (!refused.empty())
            told = [refused](const QByteArray&) { return refused; };
    }
    IntakeCase(const char* name, std::function<QByteArray()> bytes, Told told)
        : name(name), bytes(std::move(bytes)), told(std::move(told))
    {
    }

    const char* name;
    std::function<QByteArray()> bytes;
    QSize taken; // the picture's own size where it is taken
    Told told;   // none where it is taken
};

void PrintTo(const IntakeCase& c, std::ostream* out) { *out << c.name; }

std::string CaseName(const ::testing::TestParamInfo<IntakeCase>& info) { return info.param.name; }

void ExpectTakenOrTold(const IntakeCase& c, const QByteArray& bytes, const pictures::PictureIntake& intake)
{
    if (!c.told) {
        ASSERT_TRUE(intake.IsTaken()) << pictures::RefusalText(intake, Untranslated).toStdString();
        EXPECT_EQ(intake.image.size(), HeldFor(c.taken));
        return;
    }
    EXPECT_FALSE(intake.IsTaken());
    EXPECT_EQ(pictures::RefusalText(intake, Untranslated).toStdString(), "The picture " + c.told(bytes));
}

class PictureIntakeBounds : public ::testing::TestWithParam<IntakeCase> {};

TEST_P(PictureIntakeBounds, APictureIsTakenOrRefusedWithItsCauseAndBound)
{
    const IntakeCase& c = GetParam();
    const QByteArray bytes = c.bytes();
    const pictures::PictureIntake intake = pictures::TakePictureBytes(bytes, HeldFor, Decoding{});
    ExpectTakenOrTold(c, bytes, intake);
    if (intake.IsTaken()) {
        EXPECT_EQ(intake.size, c.taken);
    }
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
    CaseName);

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

// What the user is told of an arithmetic-coded JPEG of scans whose bands hold coefficients in the
// blocks they visit: its work is those and 32 coefficients for each byte of its coded data (what
// stands between each scan's header and the next marker, counted here by the tests' own walk),
// in millions rounded up to a tenth.
IntakeCase::Told ArithmeticWork(int scans, std::uint64_t coefficients)
{
    return [scans, coefficients](const QByteArray& bytes) {
        std::uint64_t coded = 0;
        const std::string jpeg = bytes.toStdString();
        for (const test_jpeg::Segment& segment : test_jpeg::Segments(jpeg))
            if (segment.marker == 0xDA)
                coded += segment.to - segment.from - 2 -
                         (std::size_t(static_cast<unsigned char>(jpeg[segment.from + 2])) << 8 |
                          static_cast<unsigned char>(jpeg[segment.from + 3]));
        const std::uint64_t tenths = (coefficients + 32 * coded + 99'999) / 100'000;
        const std::string millions =
            std::to_string(tenths / 10) + (tenths % 10 == 0 ? "" : "." + std::to_string(tenths % 10));
        return "is an arithmetic-coded JPEG of " + std::to_string(scans) + " scans that take the work of " + millions +
               " million coefficients to decode: an arithmetic-coded JPEG may take the work of at most 80 million "
               "coefficients.";
    };
}

// The coefficients of libjpeg's progression of a grey picture in each block: the DC, the AC band
// of 1 to 5 and of 6 to 63, a refinement of 1 to 63, of the DC, and of 1 to 63 again.
constexpr std::uint64_t kGreyProgression = 1 + 5 + 58 + 63 + 1 + 63;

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
        IntakeCase{"ArithmeticCodedScansAtTheMostBlocks", [] { return Bytes(GreyOfScans(240, true)); },
                   ArithmeticWork(240, 50'000 * (kGreyProgression + 234 * 63))},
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

INSTANTIATE_TEST_SUITE_P(JpegWork, PictureIntakeBounds, ::testing::ValuesIn(JpegWorkCases()), CaseName);

// An arithmetic-coded scan works through every coefficient of its band in every block it visits,
// whatever data it holds, and its coded data pays for the work of the coefficients it makes
// non-zero: costed so, each of these is taken within about a second or refused from its head. The
// grey pictures of 2000 x 1600 visit 50,000 blocks a scan: libjpeg's progression (191
// coefficients a block) and 22 copies of its last scan (63 each) take 78,850,000 coefficients and
// a few bytes of data, within the 80 million; 23 copies 82,000,000. 1024 x 1024 grey: 16,384
// blocks; every AC coefficient at 16,383 in one sequential scan: 1,048,576 coefficients and some
// 7 bits of data each, 0.9 MB, within; at 2048 x 2048 (65,536 blocks) 3.7 MB, not. 4096 x 4096
// grey: 262,144 blocks of a DC scan, an AC scan that makes every coefficient non-zero and 43
// refinement scans of no data (each 63 coefficients a block): 726,925,312 coefficients, within
// the 12 million blocks (11.8 million visited) but far past the work.
std::vector<IntakeCase> ArithmeticWorkCases()
{
    return {
        IntakeCase{"ArithmeticProgressionWithinItsWork", [] { return Bytes(GreyOfScans(28, true)); }, {2000, 1600},
                   ""},
        IntakeCase{"ArithmeticProgressionPastItsWork", [] { return Bytes(GreyOfScans(29, true)); },
                   ArithmeticWork(29, 50'000 * (kGreyProgression + 23 * 63))},
        IntakeCase{"ArithmeticLargeCoefficientsWithinTheirWork",
                   [] { return Bytes(costly_jpeg::LargeCoefficients(1024)); }, {1024, 1024}, ""},
        IntakeCase{"ArithmeticLargeCoefficientsPastTheirWork",
                   [] { return Bytes(costly_jpeg::LargeCoefficients(2048)); }, ArithmeticWork(1, 65'536 * 64)},
        IntakeCase{"ArithmeticRefinementsWithoutData", [] { return Bytes(costly_jpeg::RefinedWithoutData(4096, 43)); },
                   ArithmeticWork(45, 262'144 * (1 + 63 + 43 * 63))},
    };
}

INSTANTIATE_TEST_SUITE_P(ArithmeticWork, PictureIntakeBounds, ::testing::ValuesIn(ArithmeticWorkCases()), CaseName);

// libjpeg's own encoder, arithmetic coding in a legal progression of 12 scans (the DC, the AC band
// at a point transform of 10, its 10 refinements) at 7992 x 7992: 999 x 999 = 998,001 blocks,
// 11,976,012 visited, within the bound of blocks; 1 + 11 x 63 = 694 coefficients a block,
// 692,612,694 in all, far past the work.
INSTANTIATE_TEST_SUITE_P(LibjpegsOwnProgression, PictureIntakeBounds,
                         ::testing::Values(IntakeCase{"ArithmeticTwelveScansOf7992",
                                                      [] { return Bytes(costly_jpeg::TwelveScans(7992)); },
                                                      ArithmeticWork(12, 998'001 * 694)}),
                         CaseName);

// A picture the layout keeps (read from a layout opened, or decoded again at another size) is
// costed and refused as one that comes in.
class KeptPictureBounds : public ::testing::TestWithParam<IntakeCase> {};

TEST_P(KeptPictureBounds, AKeptPictureIsDecodedOrRefusedWithItsCauseAndBound)
{
    const IntakeCase& c = GetParam();
    const QByteArray bytes = c.bytes();
    ExpectTakenOrTold(c, bytes, pictures::ReadKeptPicture(bytes, HeldFor, Decoding{}));
}

INSTANTIATE_TEST_SUITE_P(JpegWork, KeptPictureBounds, ::testing::ValuesIn(JpegWorkCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(ArithmeticWork, KeptPictureBounds, ::testing::ValuesIn(ArithmeticWorkCases()), CaseName);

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
    CaseName);

} // namespace intake_bounds_test
