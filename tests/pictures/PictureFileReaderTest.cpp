// A picture file read for a device page's bitmap editor (its Load) goes through the reader the
// editor uses, off the GUI thread, to the same intake as every picture: an arithmetic-coded JPEG
// whose scans take more work than a photograph's is refused with its cause and its work, one
// within its work is taken, and a JPEG flooded with comments is taken at once, pixel for pixel.

#include "pictures/intake/PictureFileReader.h"
#include "support/CostlyJpegs.h"
#include "support/FileBytes.h"
#include "support/TestJpeg.h"

#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace file_reader_test {

QString Untranslated(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

struct ReadCase {
    const char* name;
    std::function<std::string()> bytes;
    int side;             // of the corner taken, pixel for pixel
    std::string refused;  // its text's beginning, after the file's name, where it is refused
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class PictureFileReaderLoad : public ::testing::TestWithParam<ReadCase> {};

TEST_P(PictureFileReaderLoad, AFileIsTakenPixelForPixelOrRefusedWithItsCauseAndWork)
{
    const ReadCase& c = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath("picture.jpg");
    ASSERT_TRUE(testsupport::WriteBytes(path, c.bytes()));
    pictures::PictureFileReader reader;
    std::optional<pictures::PictureIntake> read;
    // As the editor's Load reads it: the top-left corner of the largest bitmap, pixel for pixel.
    const QSize corner(255, 255);
    reader.Read([path, corner](const pictures::Decoding& decoding) { return pictures::TakePictureFileCorner(path, corner, decoding); },
                [&read](pictures::PictureIntake intake) { read = intake; });
    ASSERT_TRUE(QTest::qWaitFor([&read] { return read.has_value(); }, 60000));
    if (c.refused.empty()) {
        ASSERT_TRUE(read->IsTaken()) << pictures::RefusalText(*read, Untranslated).toStdString();
        EXPECT_EQ(read->image.size(), QSize(c.side, c.side));
        return;
    }
    EXPECT_EQ(pictures::RefusalText(*read, Untranslated).toStdString().substr(0, 12 + c.refused.size()),
              "picture.jpg " + c.refused);
}

// The 4096 x 4096 one of 45 scans (a DC scan, an AC scan making every coefficient non-zero, 43
// refinements of no data) took the editor's reader 4.2 s of CPU within the bound of blocks; 50,000
// comments of 8 bytes on a 64 x 64 picture 16.9 s, and 1,300,000 (15.6 MB) would have taken hours.
INSTANTIATE_TEST_SUITE_P(
    CostlyJpegs, PictureFileReaderLoad,
    ::testing::Values(
        ReadCase{"ArithmeticRefinementsWithoutData", [] { return costly_jpeg::RefinedWithoutData(4096, 43); }, 0,
                 "is an arithmetic-coded JPEG of 45 scans that take the work of "},
        ReadCase{"ArithmeticLargeCoefficientsWithinTheirWork", [] { return costly_jpeg::LargeCoefficients(1024); },
                 255, ""},
        ReadCase{"Comments1300000Of8Bytes",
                 [] { return test_jpeg::WithSegments(test_jpeg::WriteGrey(64, 64, 90), 0xFE, 1'300'000, 8); }, 64,
                 ""}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

} // namespace file_reader_test
