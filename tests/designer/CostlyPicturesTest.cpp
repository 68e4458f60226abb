// Pictures whose decoding had taken far more than their blocks told, through the designer's own
// ways in: a file dropped onto the sheet, and a picture kept in a layout that is opened. An
// arithmetic-coded JPEG whose scans take more work than a photograph's is refused from its head,
// told with its cause and its work; one within its work, and JPEGs flooded with comments, Exif or
// colour profiles, are taken and shown in their bitmaps.

#include "PictureLayoutTest.h"
#include "designer/DropClip.h"
#include "rack/ElementXml.h"
#include "support/CostlyJpegs.h"
#include "support/FileBytes.h"
#include "support/TestJpeg.h"

#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

namespace costly_pictures_test {

struct CostlyCase {
    const char* name;
    std::function<std::string()> bytes;
    QSize own;           // the picture's size where it is taken
    std::string refused; // the beginning of what the user is told after the picture's name
};

void PrintTo(const CostlyCase& c, std::ostream* out) { *out << c.name; }

class CostlyPictures : public designer_test::PictureLayoutTest, public ::testing::WithParamInterface<CostlyCase> {
protected:
    static bool Begins(const std::string& text, const std::string& beginning)
    {
        return text.substr(0, beginning.size()) == beginning;
    }
};

TEST_P(CostlyPictures, ADroppedFileIsTakenOrRefusedWithItsCause)
{
    const CostlyCase& c = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath("picture.jpg");
    ASSERT_TRUE(testsupport::WriteBytes(path, c.bytes()));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path)});
    designer::DropClip dropped(&files, true);
    window->DragAndDrop(QPoint(10, 10), dropped);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !designer_test::IsBusy(window->Canvas()); }, 60000));
    if (!c.refused.empty()) {
        EXPECT_TRUE(window->Tiles().empty());
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(Begins(told.front(), "picture.jpg " + c.refused)) << told.front();
        return;
    }
    EXPECT_TRUE(told.empty()) << told.front();
    ASSERT_EQ(Bitmaps().size(), 1u);
    EXPECT_EQ(Bitmaps().front()->PictureSize(), c.own);
    EXPECT_TRUE(QTest::qWaitFor([this] { return IsHeld(*Bitmaps().front()); }, 60000));
}

TEST_P(CostlyPictures, AKeptPictureOfAnOpenedLayoutIsShownOrRefusedWithItsCause)
{
    const CostlyCase& c = GetParam();
    std::string layout = "<GUI-Objects><BitmapCtrl><Name>kept</Name><Bild>";
    rack::AppendHex(layout, c.bytes());
    layout += "</Bild><ScreenSizeV cx=\"1\" cy=\"1\"/><PosV x=\"1\" y=\"1\"/></BitmapCtrl></GUI-Objects>";
    ASSERT_NO_FATAL_FAILURE(Read(layout));
    ASSERT_EQ(Bitmaps().size(), 1u);
    const designer::BildCtrl& kept = *Bitmaps().front();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told.empty() || IsHeld(kept); }, 60000));
    if (!c.refused.empty()) {
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(Begins(told.front(), "The picture of bitmap 'kept' " + c.refused)) << told.front();
        EXPECT_TRUE(kept.Image().isNull());
        return;
    }
    EXPECT_TRUE(told.empty()) << told.front();
    EXPECT_EQ(kept.PictureSize(), c.own);
}

// The 4096 x 4096 JPEG of a DC scan, an AC scan making every coefficient non-zero and 43
// refinements of no data visits 11.8 million blocks, within their bound, and took 5.2 s of CPU;
// its work is far past the bound. 1024 x 1024 of coefficients as large as they get, arithmetic
// coded, is within it. A 64 x 64 picture with 1,300,000 comments of 8 bytes (15.6 MB) would have
// taken hours; 240 segments of 64 KB of Exif or of a colour profile made a peak of 49 MB.
INSTANTIATE_TEST_SUITE_P(
    CostlyFiles, CostlyPictures,
    ::testing::Values(
        CostlyCase{"ArithmeticRefinementsWithoutData", [] { return costly_jpeg::RefinedWithoutData(4096, 43); }, {},
                   "is an arithmetic-coded JPEG of 45 scans that take the work of "},
        CostlyCase{"ArithmeticLargeCoefficientsWithinTheirWork", [] { return costly_jpeg::LargeCoefficients(1024); },
                   {1024, 1024}, ""},
        CostlyCase{"Comments1300000Of8Bytes",
                   [] { return test_jpeg::WithSegments(test_jpeg::WriteGrey(64, 64, 90), 0xFE, 1'300'000, 8); },
                   {64, 64}, ""},
        CostlyCase{"Exif240Of64KB",
                   [] {
                       return test_jpeg::WithSegments(test_jpeg::WriteGrey(64, 64, 90), 0xE1, 240, 65'533,
                                                      std::string_view("Exif\0\0MM\0\x2A", 10));
                   },
                   {64, 64}, ""},
        CostlyCase{"Profiles240Of64KB",
                   [] {
                       return test_jpeg::WithSegments(test_jpeg::WriteGrey(64, 64, 90), 0xE2, 240, 65'533,
                                                      std::string_view("ICC_PROFILE\0\x01\xF0", 14));
                   },
                   {64, 64}, ""}),
    [](const ::testing::TestParamInfo<CostlyCase>& info) { return std::string(info.param.name); });

} // namespace costly_pictures_test
