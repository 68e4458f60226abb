// The bitmap editor's Load as a user meets it, through its window: the bitmap takes the top-left
// corner of a picture of any size pixel for pixel (never the picture scaled), or the user is told
// why it is refused; the picture is read off the window's thread, in the gate every decode of the
// program shares, and the window never waits for it: an editor closed mid-read goes while its
// decode runs on, a new Load runs beside the decode it gave up, and what the user changed after
// the Load is kept when the picture comes in.

#include "widgets/MyDrawControl.h"
#include "pictures/DecodeGate.h"
#include "pictures/PictureBounds.h"
#include "pictures/intake/ProgramDecodes.h"

#include "ControlSnapshot.h"
#include "support/TestJpeg.h"
#include "support/TestPng.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mydraw_load {

class FakeDialogs : public BitmapFileDialogs {
public:
    QString path;
    QStringList errors;
    QString OpenFile(const Request&) override { return path; }
    QString SaveFile(const Request&) override { return path; }
    void ShowError(const QString& text) override { errors << text; }
};

// Whether pixel (x, y) of a picture's top-left corner is white; every other pixel is black.
using Pattern = bool (*)(int x, int y);
bool Checkerboard(int x, int y) { return (x + y) % 2 == 1; }
bool Stripes(int x, int) { return x % 2 == 1; }

// The corner the pattern covers: more than the largest bitmap (255 x 255) takes.
constexpr int kPatternSide = 256;

std::vector<unsigned char> GreyRow(int side, int y, Pattern pattern)
{
    std::vector<unsigned char> row(static_cast<std::size_t>(side), 0);
    for (int x = 0; x < side && x < kPatternSide && y < kPatternSide; ++x)
        row[static_cast<std::size_t>(x)] = pattern(x, y) ? 255 : 0;
    return row;
}

// A grey PNG of side x side pixels, in rows or interlaced.
std::string GreyPng(int side, bool interlaced, Pattern pattern)
{
    return test_png::WriteRows(side, side, 8, PNG_COLOR_TYPE_GRAY, interlaced,
                               [side, pattern](int y) { return GreyRow(side, y, pattern); });
}

// A grey JPEG of side x side pixels at the best quality (a white and a black pixel side by side
// come out within a few steps of their own), sequential or progressive.
std::string GreyJpeg(int side, bool progressive, Pattern pattern)
{
    return test_jpeg::CompressRows(
        side, side, 1, JCS_GRAYSCALE, [side, pattern](int y) { return GreyRow(side, y, pattern); },
        [progressive](jpeg_compress_struct& compress) {
            jpeg_set_quality(&compress, 100, TRUE);
            if (progressive)
                jpeg_simple_progression(&compress);
        });
}

// A grey picture at the bound of the blocks a JPEG's scans may visit: 2000 x 1600 (50,000 blocks)
// in 240 scans, 12 million visits. Its decode takes about a second, and past its first reads it
// reads no more bytes: it sees no stop.
std::string JpegAtTheWorkBound()
{
    return test_jpeg::WithLastScanRepeated(test_jpeg::Write({2000, 1600, 1, 1, true, false}), 240 - 6);
}

// An 8 x 2 picture: the top row white over its left half, the bottom row white at every other
// pixel from the first. As words: 0x0F000000 and 0x55000000.
QImage SmallPicture()
{
    QImage picture(8, 2, QImage::Format_RGB32);
    picture.fill(Qt::black);
    for (int x = 0; x < 4; ++x)
        picture.setPixelColor(x, 0, Qt::white);
    for (int x = 0; x < 8; x += 2)
        picture.setPixelColor(x, 1, Qt::white);
    return picture;
}

class MyDrawControlLoadTest : public testing::Test {
public:
    void SetUp() override
    {
        editor = std::make_unique<MyDrawControl>();
        auto fake = std::make_unique<FakeDialogs>();
        dialogs = fake.get();
        editor->SetFileDialogs(std::move(fake));
        editor->WhenChange = [this](int code) { changes.push_back(code); };
        editor->ShowMenu(true);
        editor->resize(600, 300);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }
    void TearDown() override
    {
        editor.reset();
        // A decode given up runs on to its end: the next test finds the gate as it was.
        EXPECT_TRUE(QTest::qWaitFor([this] { return gate->Inside() == 0; }, 30000));
    }

    QString Write(const QString& name, const std::string& bytes) const
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }
    QString Write(const QString& name, const QImage& picture) const
    {
        const QString path = dir.filePath(name);
        picture.save(path);
        return path;
    }

    QWindow& Frame() const { return *editor->windowHandle(); }
    QPoint InFrame(const QWidget& widget, QPoint at) const { return Frame().mapFromGlobal(widget.mapToGlobal(at)); }

    // The user clicks a button of the editor, then moves the pointer off it.
    void Click(MyDrawControl::Button button) const
    {
        QPushButton& pushed = editor->GetButton(button);
        QTest::mouseClick(&Frame(), Qt::LeftButton, {}, InFrame(pushed, pushed.rect().center()));
        QTest::mouseMove(&Frame(), InFrame(*editor, QPoint(590, 290)));
    }
    // The user clicks a button that asks for a file, and chooses the file at path.
    void ClickAndChoose(MyDrawControl::Button button, const QString& path) const
    {
        dialogs->path = path;
        Click(button);
    }
    void Load(const QString& path) const { ClickAndChoose(MyDrawControl::kLoad, path); }
    // The user presses a mouse button on pixel (x, y) of the grid (unit 10: a pitch of 11, below
    // the buttons' row) and lets it go.
    void PressOnPixel(Qt::MouseButton button, int x, int y) const
    {
        const QPoint at = InFrame(*editor, QPoint(x * 11 + 5, 20 + y * 11 + 5));
        QTest::mousePress(&Frame(), button, {}, at);
        QTest::mouseRelease(&Frame(), button, {}, at);
        QTest::mouseMove(&Frame(), InFrame(*editor, QPoint(590, 290)));
    }
    bool WaitUntilLoaded() const
    {
        return QTest::qWaitFor([this] { return !editor->IsLoading(); }, 30000);
    }
    std::vector<std::uint32_t> Rows() const
    {
        std::vector<std::uint32_t> words;
        editor->GetBitmap(words);
        return {words.begin() + 1, words.end()};
    }

    const std::shared_ptr<pictures::DecodeGate> gate =
        pictures::ProgramDecodes::Of(*QCoreApplication::instance()).Gate();
    std::unique_ptr<MyDrawControl> editor;
    FakeDialogs* dialogs = nullptr;
    std::vector<int> changes;
    QTemporaryDir dir;
};

struct CornerCase {
    const char* name;
    std::function<std::string()> bytes;
    Pattern pattern;
    const char* refusedFor = ""; // what the user is told past "picture is 8192 x 8192 pixels and takes"
};

void PrintTo(const CornerCase& c, std::ostream* out) { *out << c.name; }

class CornerOfAPicture : public MyDrawControlLoadTest, public testing::WithParamInterface<CornerCase> {};

// A 255 x 255 bitmap takes the picture's own pixel (x, y) for each of its pixels, whatever the
// picture's size: a picture scaled to 4096 x 4096 first gave half of a checkerboard's pixels
// wrong from 4200 pixels on, and every pixel set for stripes at 8192. A picture that its decoder
// makes whole and that takes more than one decode may is refused, and the user told so.
TEST_P(CornerOfAPicture, TheBitmapTakesItsPixelsOneForOne)
{
    const CornerCase& c = GetParam();
    editor->SetUnit(1);
    editor->SetBitmapSize(255, 255);
    Load(Write("picture", c.bytes()));
    ASSERT_TRUE(WaitUntilLoaded());
    if (*c.refusedFor != '\0') {
        ASSERT_EQ(dialogs->errors.size(), 1);
        EXPECT_TRUE(dialogs->errors[0].startsWith("picture is 8192 x 8192 pixels and takes ")) << dialogs->errors[0].toStdString();
        EXPECT_TRUE(dialogs->errors[0].endsWith(c.refusedFor)) << dialogs->errors[0].toStdString();
        EXPECT_TRUE(changes.empty());
        return;
    }
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join("\n").toStdString();
    int wrong = 0;
    for (int y = 0; y < 255; ++y)
        for (int x = 0; x < 255; ++x)
            wrong += editor->Bitmap().Pixel(x, y) != c.pattern(x, y) ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "of 65025 pixels";
    EXPECT_EQ(changes, std::vector<int>{0});
    SaveControlSnapshot(*editor, QStringLiteral("MyDrawControl_corner_") + c.name);
}

CornerCase Png(const char* name, int side, Pattern pattern, bool interlaced = false)
{
    return {name, [=] { return GreyPng(side, interlaced, pattern); }, pattern};
}

CornerCase Jpeg(const char* name, int side, Pattern pattern, bool progressive = false)
{
    return {name, [=] { return GreyJpeg(side, progressive, pattern); }, pattern};
}

INSTANTIATE_TEST_SUITE_P(
    OfEverySize, CornerOfAPicture,
    testing::Values(Png("Png4000Checkerboard", 4000, Checkerboard), Png("Png4000Stripes", 4000, Stripes),
                    Png("Png4096Checkerboard", 4096, Checkerboard), Png("Png4096Stripes", 4096, Stripes),
                    Png("Png4200Checkerboard", 4200, Checkerboard), Png("Png4200Stripes", 4200, Stripes),
                    Png("Png8192Checkerboard", 8192, Checkerboard), Png("Png8192Stripes", 8192, Stripes),
                    Jpeg("Jpeg4000Checkerboard", 4000, Checkerboard), Jpeg("Jpeg4000Stripes", 4000, Stripes),
                    Jpeg("Jpeg4096Checkerboard", 4096, Checkerboard), Jpeg("Jpeg4096Stripes", 4096, Stripes),
                    Jpeg("Jpeg4200Checkerboard", 4200, Checkerboard), Jpeg("Jpeg4200Stripes", 4200, Stripes),
                    Jpeg("Jpeg8192Checkerboard", 8192, Checkerboard), Jpeg("Jpeg8192Stripes", 8192, Stripes),
                    // Decoded whole (a PNG in passes), or keeping the whole picture's coefficients.
                    Png("InterlacedPng4200Checkerboard", 4200, Checkerboard, true),
                    Jpeg("ProgressiveJpeg4200Stripes", 4200, Stripes, true),
                    Jpeg("ProgressiveJpeg8192Checkerboard", 8192, Checkerboard, true),
                    // 8192 x 8192 decoded whole at 4 bytes a pixel: 256 MB.
                    CornerCase{"InterlacedPng8192Refused", [] { return GreyPng(8192, true, Checkerboard); },
                               Checkerboard, "MB to decode: a picture may take at most 128 MB to decode."}),
    [](const testing::TestParamInfo<CornerCase>& info) { return std::string(info.param.name); });

// The page of an editor that reads a picture at the work bound is closed: the editor goes at once,
// while its decode, which reads no more bytes and so sees no stop, still runs (its room still held
// in the gate); it ends by itself, gives its room back and tells nobody. An end that waited for
// the decode held the window for as long as it ran, and its room was back by then.
TEST_F(MyDrawControlLoadTest, AnEditorClosedWhileItReadsGoesWithoutWaitingForItsDecode)
{
    Load(Write("slow.jpg", JpegAtTheWorkBound()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return gate->Inside() > 0; }, 30000)) << "the read never entered the gate";
    editor.reset();
    EXPECT_GT(gate->Inside(), 0u) << "the editor's end waited for its decode";
    ASSERT_TRUE(QTest::qWaitFor([this] { return gate->Inside() == 0; }, 30000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(changes.empty());
}

// A Load chosen while a picture at the work bound is read takes its own picture while the decode
// it gave up still runs beside it, and the picture given up never comes in.
TEST_F(MyDrawControlLoadTest, ANewLoadRunsBesideTheDecodeItGaveUp)
{
    editor->SetBitmapSize(8, 2);
    Load(Write("slow.jpg", JpegAtTheWorkBound()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return gate->Inside() > 0; }, 30000)) << "the read never entered the gate";
    const std::uint64_t slowRoom = gate->Inside();
    Load(Write("small.png", SmallPicture()));
    ASSERT_TRUE(WaitUntilLoaded());
    EXPECT_EQ(Rows(), (std::vector<std::uint32_t>{0x0F000000, 0x55000000}));
    EXPECT_EQ(gate->Inside(), slowRoom) << "the new Load waited for the decode it gave up";
    ASSERT_TRUE(QTest::qWaitFor([this] { return gate->Inside() == 0; }, 30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(Rows(), (std::vector<std::uint32_t>{0x0F000000, 0x55000000}));
    EXPECT_EQ(changes, std::vector<int>{0});
}

struct EditCase {
    const char* name;
    std::function<void(MyDrawControlLoadTest&)> edit; // made while the picture is read
    std::vector<std::uint32_t> rows;                  // of the bitmap once the picture is in
};

void PrintTo(const EditCase& c, std::ostream* out) { *out << c.name; }

class AnEditAfterALoad : public MyDrawControlLoadTest, public testing::WithParamInterface<EditCase> {};

// The picture (8 x 2: 0x0F000000, 0x55000000) is read into a clear 8 x 2 bitmap; while it waits
// for its room in the gate, held by another decode, the user edits the bitmap. The picture comes
// in as if it had come before the edit: a pixel the user drew or erased keeps what the user gave
// it, a bitmap the user cleared, pasted or imported stays so, and one inverted takes the picture
// inverted (the padding bits inverted too). The picture used to overwrite them all.
TEST_P(AnEditAfterALoad, IsKeptWhenThePictureComesIn)
{
    editor->SetBitmapSize(8, 2);
    std::optional<pictures::DecodeGate::Pass> full = gate->Enter(pictures::kMaxDecodingBytes, {});
    ASSERT_TRUE(full);
    Load(Write("small.png", SmallPicture()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return gate->Waiting() == 1; }, 30000)) << "the read is not in the gate";
    GetParam().edit(*this);
    EXPECT_TRUE(editor->IsLoading());
    full.reset();
    ASSERT_TRUE(WaitUntilLoaded());
    EXPECT_EQ(Rows(), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    ByAUser, AnEditAfterALoad,
    testing::Values(
        EditCase{"None", [](MyDrawControlLoadTest&) {}, {0x0F000000, 0x55000000}},
        // (0, 0) erased where the picture is white, (5, 0) drawn where it is black.
        EditCase{"Drawing",
                 [](MyDrawControlLoadTest& test) {
                     test.PressOnPixel(Qt::RightButton, 0, 0);
                     test.PressOnPixel(Qt::LeftButton, 5, 0);
                 },
                 {0x2E000000, 0x55000000}},
        EditCase{"Clear", [](MyDrawControlLoadTest& test) { test.Click(MyDrawControl::kClear); }, {0, 0}},
        // The clipboard holds an 8 x 2 bitmap with (7, 1) set.
        EditCase{"Paste",
                 [](MyDrawControlLoadTest& test) {
                     MyDrawControl other;
                     other.SetBitmapSize(8, 2);
                     other.SetPixel(7, 1, true);
                     other.CopyBitmap();
                     test.Click(MyDrawControl::kPaste);
                 },
                 {0, 0x80000000}},
        // (7, 0) and (0, 1) set.
        EditCase{"Import",
                 [](MyDrawControlLoadTest& test) {
                     test.ClickAndChoose(MyDrawControl::kImport,
                                         test.Write("edit.micon", std::string("0x4D300802, 0x80000000, 0x01000000")));
                 },
                 {0x80000000, 0x01000000}},
        EditCase{"Invert", [](MyDrawControlLoadTest& test) { test.Click(MyDrawControl::kInvert); },
                 {0xF0FFFFFF, 0xAAFFFFFF}}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

} // namespace mydraw_load
