// A layout of 40 photos, closed, gives back the memory its pictures and their decodes took: once
// its pictures are in, and again once the sheet is cleared, the process is back near where it stood
// before the layout opened, whatever the allocator kept for the decodes to take again meanwhile.
// A sheet cleared without such pictures leaves the memory freed to what comes next. The test
// program runs with the allocator set as the program sets it.

#include "PictureLayoutTest.h"
#include "support/TestJpeg.h"
#include "platform/FreeMemory.h"
#include "rack/ElementXml.h"

#include <QTest>

#include <algorithm>

namespace {

// The memory resident now, in MiB.
long ResidentMib() { return designer_test::MemoryKilobytes("VmRSS:") / 1024; }

// count bitmaps of 1 m x 1 m, eight to a row, each holding the picture.
std::string Layout(const std::string& picture, int count)
{
    std::string digits;
    rack::AppendHex(digits, picture);
    std::string text = "<GUI-Objects>";
    for (int i = 0; i < count; ++i)
        text += "<BitmapCtrl><Name>photo " + std::to_string(i) + "</Name><Bild>" + digits +
                "</Bild><ScreenSizeV cx=\"1\" cy=\"1\"/><PosV x=\"" + std::to_string(i % 8 * 1.1) + "\" y=\"" +
                std::to_string(i / 8 * 1.1) + "\"/></BitmapCtrl>";
    return text + "</GUI-Objects>";
}

class ClosedLayoutMemoryTest : public designer_test::PictureLayoutTest {};

// 40 progressive CMYK photos of 4000 x 3000: each decode takes 92 MB of coefficients and rows,
// most of it in blocks the allocator keeps for the next decode; the pictures held take 40 x 104 x
// 104 x 4 bytes. Within 32 MiB of where it stood once the pictures are in, and once the layout is
// closed (it had stayed 79 MiB above).
TEST_F(ClosedLayoutMemoryTest, AClosedLayoutOfPhotosGivesItsMemoryBack)
{
    constexpr long kSlackMib = 32;
    const std::string layout = Layout(test_jpeg::WriteCmyk(4000, 3000, {0, 200, 200, 50}, {200, 0, 150, 50}, true), 40);
    // What the layout's making freed is not counted as the layout's.
    platform::ReleaseFreedMemory();
    const long before = ResidentMib();
    ASSERT_NO_FATAL_FAILURE(Read(layout));
    ASSERT_TRUE(QTest::qWaitFor([this] {
        const std::vector<designer::BildCtrl*> bitmaps = Bitmaps();
        return bitmaps.size() == 40u && std::all_of(bitmaps.begin(), bitmaps.end(), [](const designer::BildCtrl* bitmap) {
                   return IsHeld(*bitmap);
               });
    }, 180000));
    long in = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (in = ResidentMib()) <= before + kSlackMib; }, 5000))
        << "with its pictures in: " << in << " MiB, before it opened: " << before << " MiB";

    window->PurgeCtrls();
    long closed = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (closed = ResidentMib()) <= before + kSlackMib; }, 5000))
        << "closed: " << closed << " MiB, before it opened: " << before << " MiB";
    EXPECT_TRUE(told.empty()) << told.front();
}

// Clearing a sheet gives the memory the process freed back to the system only where its pictures
// took much (a photo of 4000 x 3000 takes 48 MB as it is decoded): the pages a sheet of racks and
// texts, or of small pictures, freed are left to the next layout or system, which would otherwise
// fault them all in again.
TEST_F(ClosedLayoutMemoryTest, AClearedSheetGivesMemoryBackOnlyWhereItsPicturesTookMuch)
{
    struct Row {
        const char* what;
        int texts;
        int racks;
        int logos;  // pictures of 64 x 64
        int photos; // pictures of 4000 x 3000
        int givenBack;
    };
    const Row rows[] = {
        {"racks and texts", 40, 10, 0, 0, 0},
        {"logos beside racks and texts", 40, 10, 16, 0, 0},
        {"a photo", 0, 0, 0, 1, 1},
        {"photos beside logos, racks and texts", 40, 10, 16, 2, 1},
    };
    const std::string photo = test_jpeg::WriteCmyk(4000, 3000, {0, 200, 200, 50}, {200, 0, 150, 50}, false);
    QImage logo(64, 64, QImage::Format_RGB32);
    logo.fill(Qt::darkCyan);
    int given = 0;
    window->GiveMemoryBack = [&given] { ++given; };
    const auto* progress = window->findChild<QWidget*>("PicturesLoading");
    ASSERT_NE(progress, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.photos > 0) {
            ASSERT_NO_FATAL_FAILURE(Read(Layout(photo, row.photos)));
        }
        for (int i = 0; i < row.texts; ++i)
            window->AddTextCtrl(0.5 * (i % 10), 5 + 0.5 * (i / 10));
        for (int i = 0; i < row.racks; ++i)
            window->AddRackCtrl(0.7 * i, 8, 8);
        for (int i = 0; i < row.logos; ++i)
            window->AddElement(new designer::BildCtrl(logo));
        // The photos are in, and what follows the last of them is done.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const std::vector<designer::BildCtrl*> bitmaps = Bitmaps();
            return int(bitmaps.size()) == row.logos + row.photos && progress->isHidden() &&
                   std::all_of(bitmaps.begin(), bitmaps.end(), [](const designer::BildCtrl* bitmap) {
                       return IsHeld(*bitmap);
                   });
        }, 60000));
        given = 0;
        window->PurgeCtrls();
        EXPECT_TRUE(window->Tiles().empty());
        EXPECT_EQ(given, row.givenBack);
    }
    EXPECT_TRUE(told.empty()) << told.front();
}

} // namespace
