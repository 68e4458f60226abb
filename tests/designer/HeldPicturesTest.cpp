// Pictures held at the size they are drawn, in the designer window: a zoom decodes or scales the
// held picture to the drawn size rounded up to its step and the picture still looks as it is; a
// photo of 7000 x 5000 pixels is taken and drawn; the layout's pictures together hold at most
// their room, the largest sharing what the smallest leave; a layout of 24 pictures of 5792 x 5792
// pixels opens within a bounded memory; and a layout read while another's pictures decode shows
// within its own time. Pictures of the sheet go to the build tree.

#include "DesignerTestSupport.h"
#include "PictureLayoutTest.h"
#include "designer/BildCtrl.h"
#include "designer/PictureIntake.h"
#include "designer/PictureWorkers.h"
#include "designer/Sonvard3Test1.h"
#include "base/XmlReading.h"
#include "pictures/MegabytesText.h"
#include "rack/ElementXml.h"
#include "rack/Geometry.h"
#include "pictures/HeldPictureSize.h"
#include "rack/LayoutBudget.h"

#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

namespace {

using designer::BildCtrl;
using designer_test::PictureFolder;
using designer_test::WaitUntilTakenIn;

// Red, green across the top; blue, yellow across the bottom.
const QColor kQuadrants[] = {QColor(200, 30, 30), QColor(30, 160, 60), QColor(40, 70, 200), QColor(230, 200, 40)};

// A picture of four quadrants, each of its colour with noise of amplitude either way.
QImage Quadrants(int width, int height, int amplitude = 0)
{
    QImage picture(width, height, QImage::Format_RGB32);
    std::mt19937 random(3);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const QColor& colour = kQuadrants[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
            const int noise = amplitude > 0 ? static_cast<int>(random() % (2 * amplitude + 1)) - amplitude : 0;
            line[x] = qRgb(std::clamp(colour.red() + noise, 0, 255), std::clamp(colour.green() + noise, 0, 255),
                           std::clamp(colour.blue() + noise, 0, 255));
        }
    }
    return picture;
}

// The same with a frame, a ring about its middle and a word in it, clear of the quadrants' centres:
// what a user looks at when the picture is drawn at a zoom.
QImage Marked(int width, int height)
{
    QImage picture = Quadrants(width, height);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const int line = std::max(2, height / 100);
    painter.setPen(QPen(Qt::black, line));
    painter.drawRect(QRect(line / 2, line / 2, width - line, height - line));
    painter.setPen(QPen(Qt::white, 2 * line));
    painter.drawEllipse(QPoint(width / 2, height / 2), height / 3, height / 3);
    QFont font;
    font.setPixelSize(height / 8);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter, "Stage left");
    return picture;
}

// Whether what is drawn shows the quadrants at their centres (within tolerance).
void ExpectQuadrants(const QImage& drawn, int tolerance, const std::string& what)
{
    const QPoint centres[] = {{drawn.width() / 4, drawn.height() / 4},
                              {drawn.width() * 3 / 4, drawn.height() / 4},
                              {drawn.width() / 4, drawn.height() * 3 / 4},
                              {drawn.width() * 3 / 4, drawn.height() * 3 / 4}};
    for (int i = 0; i < 4; ++i) {
        const QColor seen = drawn.pixelColor(centres[i]);
        EXPECT_NEAR(seen.red(), kQuadrants[i].red(), tolerance) << what << " quadrant " << i;
        EXPECT_NEAR(seen.green(), kQuadrants[i].green(), tolerance) << what << " quadrant " << i;
        EXPECT_NEAR(seen.blue(), kQuadrants[i].blue(), tolerance) << what << " quadrant " << i;
    }
}

QByteArray OneColour(int side)
{
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(QColor(30, 60, 120));
    return designer::KeptForm(picture);
}

// The largest picture of the stated case: 5792 x 5792 pixels of one colour, 128 MiB decoded whole.
const QByteArray& LargePicture()
{
    static const QByteArray bytes = OneColour(5792);
    return bytes;
}

struct Placed {
    std::string name;
    const QByteArray* bytes;
    float x, y, width, height; // metres
};

std::string Layout(const std::vector<Placed>& bitmaps)
{
    std::string text = "<GUI-Objects>";
    for (const Placed& bitmap : bitmaps) {
        text += "<BitmapCtrl><Name>" + bitmap.name + "</Name><Bild>";
        rack::AppendHex(text, std::string_view(bitmap.bytes->constData(), static_cast<size_t>(bitmap.bytes->size())));
        text += "</Bild><ScreenSizeV cx=\"" + std::to_string(bitmap.width) + "\" cy=\"" +
                std::to_string(bitmap.height) + "\"/><PosV x=\"" + std::to_string(bitmap.x) + "\" y=\"" +
                std::to_string(bitmap.y) + "\"/></BitmapCtrl>";
    }
    return text + "</GUI-Objects>";
}

class HeldPicturesTest : public designer_test::PictureLayoutTest {
protected:
    // Every bitmap holds its picture at the size it is drawn now.
    bool AllHeld() const
    {
        const std::vector<BildCtrl*> bitmaps = Bitmaps();
        return std::all_of(bitmaps.begin(), bitmaps.end(), [](const BildCtrl* bitmap) { return IsHeld(*bitmap); });
    }
    bool WaitUntilAllHeld(int ms = 60000) const
    {
        return QTest::qWaitFor([this] { return AllHeld(); }, ms);
    }
};

struct ZoomCase {
    float zoom;
    QSize drawn; // a bitmap of 2 m x 1 m at 0.5 m, 0.5 m
    QSize held;  // each side rounded up to its step: 8 up to 128, 16 to 256, 32 to 512, ...
};

// The held picture follows the zoom, larger and smaller, at the drawn size rounded up to a step,
// and the picture drawn shows its quadrants where they are.
TEST_F(HeldPicturesTest, AZoomHoldsThePictureAtTheSizeItIsDrawn)
{
    const QImage picture = Marked(2000, 1000);
    auto* bitmap = new BildCtrl(picture);
    bitmap->SetHorz(0.5f, 0.0f);
    bitmap->SetVert(0.5f, 0.0f);
    window->AddElement(bitmap);
    const ZoomCase cases[] = {
        {1.0f, {200, 100}, {208, 104}},   // 200 in steps of 16, 100 in steps of 8
        {2.0f, {400, 200}, {416, 208}},   // steps of 32 and 16
        {4.0f, {800, 400}, {832, 416}},   // 64 and 32
        {8.0f, {1600, 800}, {1664, 832}}, // 128 and 64
        {2.0f, {400, 200}, {416, 208}},   // smaller again: scaled from the picture held
    };
    for (const ZoomCase& c : cases) {
        window->SetZoom(c.zoom);
        ASSERT_FLOAT_EQ(rack::PixelsPerMetre(), 100.0f * c.zoom);
        const std::string what = "zoom_" + std::to_string(static_cast<int>(c.zoom));
        EXPECT_EQ(bitmap->size(), c.drawn) << what;
        EXPECT_EQ(bitmap->HeldPictureSize(), c.held) << what;
        ASSERT_TRUE(WaitUntilAllHeld()) << what;
        EXPECT_EQ(bitmap->Image().size(), c.held) << what;
        EXPECT_GE(bitmap->Image().width(), c.drawn.width()) << what << ": held smaller than drawn";
        EXPECT_LE(bitmap->Image().width(), c.drawn.width() * 9 / 8 + 8) << what << ": held a step larger";
        EXPECT_LE(bitmap->Image().height(), c.drawn.height() * 9 / 8 + 8) << what;
        const QImage drawn = bitmap->grab().toImage();
        ExpectQuadrants(drawn, 12, what);
        EXPECT_TRUE(drawn.save(QString::fromStdString(PictureFolder() + "/held_picture_" + what + ".png")));
    }
    EXPECT_EQ(bitmap->PictureSize(), picture.size());
    EXPECT_TRUE(told.empty());
}

// A photo of 7000 x 5000 pixels (a JPEG of about 8.5 MB), whose picture decoded whole would take
// 134 MB, over the 128 MB a decode may take, dropped as a file: taken, held at the size it is drawn
// and drawn, and kept as the file's bytes.
TEST_F(HeldPicturesTest, APhotoOf7000x5000PixelsIsTakenAndDrawn)
{
    QTemporaryDir folder;
    const QString file = folder.path() + "/photo.jpg";
    ASSERT_TRUE(Quadrants(7000, 5000, 14).save(file, "JPG", 85));
    const auto bytes = std::filesystem::file_size(file.toStdString());
    std::printf("the photo takes %s MB\n", pictures::MegabytesText(bytes).c_str());
    ASSERT_LT(bytes, pictures::kMaxImageBytes);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(file)});
    designer::DropClip clip(&files, true);
    window->DragAndDrop(QPoint(10, 10), clip);
    ASSERT_TRUE(WaitUntilTakenIn(window->Canvas()));
    EXPECT_TRUE(told.empty()) << told.front();
    const std::vector<BildCtrl*> bitmaps = Bitmaps();
    ASSERT_EQ(bitmaps.size(), 1u);
    BildCtrl& photo = *bitmaps.front();
    EXPECT_EQ(photo.PictureSize(), QSize(7000, 5000));
    EXPECT_NEAR(photo.Rect().Width(), 7.0f, 1e-4f);
    EXPECT_NEAR(photo.Rect().Height(), 5.0f, 1e-4f);
    // Drawn about 700 x 500 at 100 pixels a metre: 704 in steps of 64, 512 in steps of 32.
    ASSERT_TRUE(WaitUntilAllHeld());
    EXPECT_EQ(photo.Image().size(), QSize(704, 512));
    EXPECT_EQ(photo.KeptBytes(), bytes) << "kept as the file's bytes";
    const QImage drawn = photo.grab().toImage();
    ExpectQuadrants(drawn, 40, "the photo");
    EXPECT_TRUE(drawn.save(QString::fromStdString(PictureFolder() + "/photo_7000x5000.png")));
}

// Eight pictures of 4096 x 4096 pixels on bitmaps of 6 m at 800 pixels a metre would each hold
// 64 MiB (the most one holds), 512 MiB together: each holds the share of the 256 MiB room that a
// logo of 200 x 100 held whole leaves, (268,435,456 - 80,000) / 8 = 33,544,432 bytes: 0.707 of
// each side, 2895 down to its step of 256, 2816 x 2816. At 100 pixels a metre all are held whole
// at their drawn size.
TEST_F(HeldPicturesTest, TheLayoutsPicturesTogetherHoldAtMostTheirRoom)
{
    const QByteArray large = OneColour(4096);
    const QByteArray logo = designer::KeptForm(Quadrants(200, 100));
    std::vector<Placed> placed;
    for (int i = 0; i < 8; ++i)
        placed.push_back({"large " + std::to_string(i), &large, 0.5f * i, 0.5f * i, 6.0f, 6.0f});
    placed.push_back({"logo", &logo, 8.0f, 0.0f, 1.0f, 1.0f});
    window->SetZoom(8.0f);
    ASSERT_NO_FATAL_FAILURE(Read(Layout(placed)));
    ASSERT_TRUE(WaitUntilAllHeld());
    std::uint64_t held = 0;
    for (const BildCtrl* bitmap : Bitmaps()) {
        const QSize expected = bitmap->GetName() == "logo" ? QSize(200, 100) : QSize(2816, 2816);
        EXPECT_EQ(bitmap->Image().size(), expected) << bitmap->GetName();
        held += pictures::HeldBytes({bitmap->Image().width(), bitmap->Image().height()});
    }
    EXPECT_LE(held, rack::kMaxHeldPictureBytes);

    // At 100 pixels a metre: 600 in steps of 64, and the logo of 100 x 100 drawn: 104, and 100 whole.
    window->SetZoom(1.0f);
    ASSERT_TRUE(WaitUntilAllHeld());
    for (const BildCtrl* bitmap : Bitmaps()) {
        const QSize expected = bitmap->GetName() == "logo" ? QSize(104, 100) : QSize(640, 640);
        EXPECT_EQ(bitmap->Image().size(), expected) << bitmap->GetName();
    }
    EXPECT_TRUE(told.empty());
}

// 24 bitmaps of one picture of 5792 x 5792 pixels, each at its own size: each holds 640 x 640
// (1.6 MB), and the process never takes more than the two bounds of pictures held and decoding
// (256 MiB each) beyond what it took before.
TEST_F(HeldPicturesTest, ALayoutOf24LargePicturesOpensWithinItsMemory)
{
    std::vector<Placed> placed;
    for (int i = 0; i < 24; ++i)
        placed.push_back({"picture " + std::to_string(i), &LargePicture(), float(i % 6 * 6), float(i / 6 * 6), 5.792f,
                          5.792f});
    const std::string layout = Layout(placed);
    designer_test::ResetPeakMemory();
    const long before = designer_test::MemoryKilobytes("VmRSS:");
    ASSERT_NO_FATAL_FAILURE(Read(layout));
    ASSERT_TRUE(WaitUntilAllHeld(120000));
    const long grownMb = (designer_test::MemoryKilobytes("VmHWM:") - before) / 1024;
    std::printf("24 pictures of 5792 x 5792: the process grew by at most %ld MB\n", grownMb);
    for (const BildCtrl* bitmap : Bitmaps())
        EXPECT_EQ(bitmap->Image().size(), QSize(640, 640)) << bitmap->GetName();
    EXPECT_LT(grownMb, 512);
    EXPECT_TRUE(told.empty());
}

// A layout read while another's pictures still decode does not wait for them: the decodes of the
// pictures cleared from the sheet stop, those waiting for their room never enter the gate, and the
// 4 small pictures read next come in, each its own (of 12 large ones cleared, those under way end
// at their next read). How long the small ones take after the large ones is a benchmark's figure
// (bench_designer_pictures: a layout of 4 read right after one of 12 began, against 4 alone).
TEST_F(HeldPicturesTest, ALayoutReadWhileAnothersPicturesDecodeIsNotHeldByThem)
{
    std::vector<Placed> large;
    for (int i = 0; i < 12; ++i)
        large.push_back({"large " + std::to_string(i), &LargePicture(), 0.5f * i, 1.0f, 1.0f, 1.0f});
    const QByteArray small = designer::KeptForm(Quadrants(100, 50));
    std::vector<Placed> smalls;
    for (int i = 0; i < 4; ++i)
        smalls.push_back({"small " + std::to_string(i), &small, 1.5f * i, 1.0f, 1.0f, 0.5f});
    ASSERT_NO_FATAL_FAILURE(Read(Layout(large)));
    QThreadPool& workers = window->PictureWorkers().Pool();
    const pictures::DecodeGate& gate = *window->PictureWorkers().Gate();
    const int busy = std::min(12, workers.maxThreadCount());
    ASSERT_TRUE(QTest::qWaitFor([&workers, busy] { return workers.activeThreadCount() >= busy; }))
        << "the large pictures' decodes did not start";
    window->PurgeCtrls();
    const std::uint64_t enteredBefore = gate.Entries();
    ASSERT_LT(enteredBefore, 12u) << "all large pictures had entered: none waits to be left out";
    ASSERT_NO_FATAL_FAILURE(Read(Layout(smalls)));
    ASSERT_TRUE(WaitUntilAllHeld());
    EXPECT_EQ(gate.Entries() - enteredBefore, 4u) << "a decode of the cleared layout entered the gate";
    EXPECT_TRUE(WaitUntilTakenIn(window->Canvas())) << "the sheet stays busy";
    for (BildCtrl* bitmap : Bitmaps())
        ExpectQuadrants(bitmap->grab().toImage(), 12, bitmap->GetName());
}

} // namespace
