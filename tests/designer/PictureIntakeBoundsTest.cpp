// Every picture the designer takes in is costed from its head before it is decoded, whatever its
// format, and a refused one is told its cause and the bound it passed; "no picture" is kept for
// bytes that are none. A picture that would keep a decoder busy far beyond its size is not:
// image data past a PNG's last row is not read, and a JPEG of more scans than a picture of its
// colour channels can need is refused before any is decoded.

#include "support/TestJpeg.h"
#include "support/TestPng.h"
#include "designer/PictureIntake.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace intake_bounds_test {

constexpr std::array<test_png::Colour, 4> kQuadrants = {test_png::Colour{0xC8C8, 0x1E1E, 0x1E1E},
                                                        test_png::Colour{0x1E1E, 0xA0A0, 0x3C3C},
                                                        test_png::Colour{0x2828, 0x4646, 0xC8C8},
                                                        test_png::Colour{0xE6E6, 0xC8C8, 0x2828}};

QByteArray Bytes(const std::string& bytes) { return QByteArray::fromStdString(bytes); }

QByteArray Png(int width, int height)
{
    return Bytes(test_png::Write(test_png::Quadrants(width, height, 8, PNG_COLOR_TYPE_RGB, false, kQuadrants)));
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

TEST_P(PictureIntakeBounds, APictureIsTakenOrRefusedWithItsCauseAndBound)
{
    const IntakeCase& c = GetParam();
    const designer::PictureIntake intake = designer::TakePictureBytes(c.bytes(), HeldFor, designer::Decoding{});
    if (c.refused.empty()) {
        ASSERT_TRUE(intake.IsTaken()) << designer::RefusalText(intake, Untranslated).toStdString();
        EXPECT_EQ(intake.size, c.taken);
        EXPECT_EQ(intake.image.size(), HeldFor(c.taken));
        return;
    }
    EXPECT_FALSE(intake.IsTaken());
    EXPECT_EQ(designer::RefusalText(intake, Untranslated).toStdString(), "The picture " + c.refused);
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

} // namespace intake_bounds_test
