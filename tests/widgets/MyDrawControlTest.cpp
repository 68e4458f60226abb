/*
 * Drives the bitmap editor through its public calls, button clicks and mouse events, then reads
 * the outcome back as a word list, as single pixels or as an exported file. The fixture gives each
 * test a fresh editor, fake file dialogs whose path the test sets before it clicks, and a list of
 * the codes that WhenChange reports. A picture load ends later on the event loop, so those tests
 * wait for IsLoading to turn false before they look at the bitmap, the changes or the errors. The
 * PictureLoad cases share one body and differ in the file's bytes and the refusal expected.
 */
#include "maths/MiconFile.h"
#include "widgets/MyDrawControl.h"

#include "ControlSnapshot.h"
#include "support/TestJpeg.h"
#include "support/TestPng.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using maths::FormatMicon;
using maths::MonoBitmap;
using maths::ParseMicon;

// Answers the editor's dialogs without opening a window. Open and save return the same path, so a
// test sets it before the click it is meant for. The titles and errors pile up over the whole test
// and are not reset between clicks.
class FakeDialogs : public BitmapFileDialogs {
public:
    QString path;
    QStringList titles;
    QStringList errors;
    QString OpenFile(const Request& request) override { return Choose(request); }
    QString SaveFile(const Request& request) override { return Choose(request); }
    void ShowError(const QString& text) override { errors << text; }

private:
    QString Choose(const Request& request)
    {
        titles << request.title;
        return path;
    }
};

class MyDrawControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<FakeDialogs>();
        // The raw pointer is taken before the move because fake is null afterwards. The editor is
        // handed the ownership, so dialogs must not be deleted here and is good only while that
        // object lives.
        dialogs = fake.get();
        editor.SetFileDialogs(std::move(fake));
        editor.WhenChange = [this](int code) { changes.push_back(code); };
        editor.resize(700, 400);
    }

    // The list is the header word followed by the rows from the top down, each row filling whole
    // words: ceil(width / 32) of them, so 33 pixels take 2.
    std::vector<std::uint32_t> Words() const
    {
        std::vector<std::uint32_t> words;
        editor.GetBitmap(words);
        return words;
    }

    // A file that cannot be opened reads as empty, so two failed reads would compare equal. The
    // round-trip test therefore also checks how the text begins.
    QByteArray ReadFile(const QString& path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    MyDrawControl editor;
    FakeDialogs* dialogs = nullptr;
    // Codes in the order reported: 0 for an edit such as SetPixel, InvertBitmap or a loaded
    // picture, 1 after the send button. SetBitmapSize and SetBitmap report nothing, so a test can
    // size the editor without upsetting its counts.
    std::vector<int> changes;
    QTemporaryDir dir;
};

// The header is 0x4D30, then a byte of width and a byte of height: 0x80 and 0x40 mean 128 x 64. A
// row of 128 pixels takes 4 words, so 4 x 64 and the header make 257.
TEST_F(MyDrawControlTest, FreshEditorWordList)
{
    const auto words = Words();
    ASSERT_EQ(words.size(), 257u);
    EXPECT_EQ(words[0], 0x4D308040u);
    EXPECT_TRUE(std::all_of(words.begin() + 1, words.end(), [](std::uint32_t w) { return w == 0; }));
}

// Pixels fill a word from its highest byte to its lowest, but each byte from its lowest bit up.
// The bit is 24 - 8 * (x % 32 / 8) + x % 8: x = 8 gives 16 and x = 31 gives 24 - 24 + 7 = 7. The
// word is 1 + y * words per row + x / 32, so (8, 1) at width 33 lands in 1 + 2 + 0 = 3.
TEST_F(MyDrawControlTest, PixelBitLayout)
{
    struct Row {
        int width;
        unsigned x;
        unsigned y;
        size_t word;
        std::uint32_t bits;
    };
    const Row rows[] = {
        {40, 0, 0, 1, 1u << 24}, {40, 7, 0, 1, 1u << 31}, {40, 8, 0, 1, 1u << 16},
        {40, 31, 0, 1, 1u << 7}, {40, 32, 0, 2, 1u << 24}, {33, 8, 1, 3, 1u << 16},
    };
    for (const Row& row : rows) {
        // The editor is shared by all rows, and five in a row use 40 x 2. The other words can be 0
        // only if sizing clears the bitmap even when the size stays the same.
        editor.SetBitmapSize(row.width, 2);
        editor.SetPixel(row.x, row.y, true);
        const auto words = Words();
        ASSERT_EQ(words.size(), 1u + 2 * 2);
        for (size_t i = 1; i < words.size(); ++i)
            EXPECT_EQ(words[i], i == row.word ? row.bits : 0u) << row.x << "," << row.y << " word " << i;
    }
    editor.SetPixel(40, 0, true); // outside: ignored
    editor.SetPixel(UINT_MAX, 0, true);
    // One report for each SetPixel inside the bitmap. The two calls outside add none, and UINT_MAX
    // checks that a huge x does not wrap round into a valid one.
    EXPECT_EQ(changes.size(), std::size(rows));
}

// SetBitmap tells its failures apart: -1 for an empty list, -2 where the upper half of the header
// is not 0x4D30, -4 for too few words. On success it returns 0 and takes the size from the header.
TEST_F(MyDrawControlTest, WordListChecks)
{
    struct Row {
        std::vector<std::uint32_t> words;
        int result;
    };
    const Row rows[] = {
        {{}, -1},
        {{0x4D310802, 0, 0}, -2},
        {{0x4C300802, 0, 0}, -2},
        {{0x4D302102, 0, 0, 0}, -4}, // 33 x 2 needs 4 words after the header
        {{0x4D302102, 1, 2, 3, 4}, 0},
        {{0x4D300802, 5, 6, 7, 8}, 0}, // extra words ignored
    };
    for (const Row& row : rows) {
        EXPECT_EQ(editor.SetBitmap(row.words), row.result);
        if (row.result == 0) {
            // 0x4D302102 is 33 x 2, two words a row and 4 in all; 0x4D300802 is 8 x 2, one word a
            // row and 2 in all. The last row's 7 and 8 must therefore be gone when the list is
            // read back.
            const size_t count = row.words[0] == 0x4D302102 ? 4 : 2;
            EXPECT_EQ(Words(), std::vector<std::uint32_t>(row.words.begin(), row.words.begin() + 1 + count));
        }
    }
    EXPECT_TRUE(changes.empty());
}

// Width and height have one byte each in the header, so 0 to 255 is the range. A refused size
// leaves the old bitmap in place, here still the 128 x 64 of a fresh editor.
TEST_F(MyDrawControlTest, SizesTheHeaderCannotHoldAreRefused)
{
    editor.SetBitmapSize(256, 10);
    EXPECT_EQ(Words()[0], 0x4D308040u);
    editor.SetBitmapSize(10, -1);
    EXPECT_EQ(Words()[0], 0x4D308040u);
    editor.SetBitmapSize(255, 255);
    const auto words = Words();
    EXPECT_EQ(words[0], 0x4D30FFFFu);
    // A row of 255 pixels needs 8 words, the last with one bit unused.
    EXPECT_EQ(words.size(), 1u + 8 * 255);
    editor.SetBitmapSize(0, 0);
    EXPECT_EQ(Words(), std::vector<std::uint32_t>{0x4D300000u});
}

// Inversion flips whole words, not just the 10 pixels in use. Pixel (0, 0) is bit 24, so its word
// becomes 0xFEFFFFFF and the untouched row below it 0xFFFFFFFF. Code that compares word lists has
// to reckon with these bits.
TEST_F(MyDrawControlTest, InvertSetsThePaddingBits)
{
    editor.SetBitmapSize(10, 3);
    editor.SetPixel(0, 0, true);
    editor.InvertBitmap();
    const auto words = Words();
    EXPECT_EQ(words[1], 0xFEFFFFFFu);
    EXPECT_EQ(words[2], 0xFFFFFFFFu);
    EXPECT_EQ(changes, (std::vector<int>{0, 0}));
}

// Writing is strict: 0x, eight capital hex digits, a comma and a space between words, nothing at
// the end. Reading is looser and takes a missing 0x, either case, short numbers, extra spaces and
// a closing line break.
TEST_F(MyDrawControlTest, MiconTextLayout)
{
    editor.SetBitmapSize(8, 2);
    editor.SetPixel(0, 0, true);
    EXPECT_EQ(FormatMicon(Words()), "0x4D300802, 0x01000000, 0x00000000");
    struct Row {
        std::string text;
        bool ok;
        std::vector<std::uint32_t> words;
    };
    // Parsing looks at the numbers, not at whether they fill the bitmap: the third row passes with
    // one word though 8 x 2 needs two. A number above 32 bits, a comma with nothing after it or an
    // empty text fails, and a failed parse leaves words empty.
    const Row rows[] = {
        {"0x4D300802, 0x01000000, 0x00000000", true, {0x4D300802, 0x01000000, 0}},
        {"4d300802,  0X1,0", true, {0x4D300802, 1, 0}},
        {"0x4D300802, 0x1\r\n", true, {0x4D300802, 1}},
        {"0x4D300802, zz", false, {}},
        {"0x4D300802,", false, {}},
        {"0x100000000", false, {}},
        {"", false, {}},
    };
    for (const Row& row : rows) {
        const auto parsed = ParseMicon(row.text);
        EXPECT_EQ(parsed.ok(), row.ok) << row.text;
        EXPECT_EQ(parsed.words, row.words) << row.text;
    }
}

// 37 pixels take two words a row and leave 27 padding bits, so the two files match only if export
// and import carry those bits unchanged. The size travels in the header: 37 is 0x25 and 5 is 0x05.
TEST_F(MyDrawControlTest, ExportImportRoundTripByteForByte)
{
    editor.SetBitmapSize(37, 5);
    for (unsigned i = 0; i < 5; ++i)
        editor.SetPixel(i * 7, i, true);
    editor.InvertBitmap(); // padding bits set too
    const QString first = dir.filePath("first.micon");
    const QString second = dir.filePath("second.micon");
    dialogs->path = first;
    editor.GetButton(MyDrawControl::kExport).click();
    EXPECT_EQ(dialogs->titles.value(0), QStringLiteral("store monochrom file"));

    MyDrawControl other;
    // The second editor starts at its own default size and must take 37 x 5 from the file. It gets
    // its own fake because each editor owns the dialogs it is given.
    other.SetFileDialogs(std::make_unique<FakeDialogs>());
    EXPECT_EQ(other.ImportFile(first), 0);
    ASSERT_TRUE(other.ExportFile(second));
    const QByteArray bytes = ReadFile(first);
    EXPECT_EQ(bytes, ReadFile(second));
    EXPECT_EQ(bytes.toStdString(), FormatMicon(Words()));
    EXPECT_TRUE(bytes.startsWith("0x4D302505, 0x"));
    EXPECT_FALSE(bytes.endsWith(", ") || bytes.endsWith('\n'));
    SaveControlSnapshot(other, "MyDrawControl_imported");
}

// The texts have a wrong header, one word too few, no hex number, and 2,097,152 digits. Each is
// refused before the bitmap is touched, so neither the words nor the list of changes may differ
// afterwards.
TEST_F(MyDrawControlTest, BadFilesChangeNothing)
{
    const QString path = dir.filePath("bad.micon");
    const std::vector<std::string> texts = {"0x4D310802, 0, 0", "0x4D300802, 0", "hello", std::string(2 << 20, '0')};
    const auto before = Words();
    for (const std::string& text : texts) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), static_cast<qint64>(text.size()));
        file.close();
        dialogs->path = path;
        editor.GetButton(MyDrawControl::kImport).click();
        EXPECT_EQ(Words(), before);
    }
    // A direct call returns a negative number for a file that is not there, where success is 0.
    EXPECT_LT(editor.ImportFile(dir.filePath("missing.micon")), 0);
    EXPECT_TRUE(changes.empty());
}

TEST_F(MyDrawControlTest, FailedExportIsReportedAndKeepsTheOldFile)
{
    dialogs->path = dir.filePath("no-such-folder/out.micon");
    editor.GetButton(MyDrawControl::kExport).click();
    EXPECT_EQ(dialogs->errors.size(), 1);
    const QString existing = dir.filePath("keep.micon");
    ASSERT_TRUE(editor.ExportFile(existing));
    const QByteArray old = ReadFile(existing);
    // The bitmap now differs from the stored file, so a partial or finished write would show in
    // the comparison below.
    editor.SetPixel(1, 1, true);
    // Without write permission on the folder no new file can be made in it. The permission is
    // given back before the result is looked at, so that the temporary folder can still be
    // removed.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool wrote = editor.ExportFile(existing);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!wrote) { // a privileged user may write anyway
        EXPECT_EQ(ReadFile(existing), old);
    }
}

// The picture is read off the GUI thread: the click returns before it is taken.
TEST_F(MyDrawControlTest, LoadingAPictureReportsOneChange)
{
    QImage picture(4, 2, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    picture.setPixelColor(0, 0, Qt::white);
    picture.setPixelColor(1, 0, QColor(5, 5, 5));     // too dark
    picture.setPixelColor(2, 0, QColor(255, 255, 255, 100)); // too transparent
    picture.setPixelColor(3, 1, QColor(200, 0, 0));
    const QString path = dir.filePath("picture.png");
    ASSERT_TRUE(picture.save(path));
    editor.SetBitmapSize(8, 8);
    editor.SetPixel(7, 7, true);
    // SetPixel above has reported a change of its own, which must not count as the picture's.
    changes.clear();
    dialogs->path = path;
    editor.GetButton(MyDrawControl::kLoad).click();
    // Still on the same turn of the event loop: the load has begun, but nothing of it may have
    // reached the bitmap or the listener yet.
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(editor.IsLoading());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !editor.IsLoading(); }, 10000));
    // One report for the whole picture, however many pixels it sets.
    EXPECT_EQ(changes, std::vector<int>{0});
    const MonoBitmap& bitmap = editor.Bitmap();
    EXPECT_TRUE(bitmap.Pixel(0, 0));
    EXPECT_FALSE(bitmap.Pixel(1, 0));
    EXPECT_FALSE(bitmap.Pixel(2, 0));
    EXPECT_TRUE(bitmap.Pixel(3, 1));
    EXPECT_TRUE(bitmap.Pixel(7, 7)); // beyond the picture: kept
    dialogs->path = dir.filePath("missing.png");
    editor.GetButton(MyDrawControl::kLoad).click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !editor.IsLoading(); }, 10000));
    // The user is shown the file's name without its folder. The failed load also ends with
    // IsLoading false and adds no change to the one counted above.
    EXPECT_EQ(dialogs->errors, QStringList{"missing.png cannot be read."});
    EXPECT_EQ(changes.size(), 1u);
}

struct LoadCase {
    const char* name;
    // A function, so that a large picture is built when its own test runs and not when the cases
    // are registered.
    std::function<std::string()> bytes;
    std::string refused; // what the user is told after the file's name; empty where it is taken
};

// Found by googletest through the namespace of LoadCase; without it a failing case would be
// printed as raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

class PictureLoad : public MyDrawControlTest, public testing::WithParamInterface<LoadCase> {};

// A picture loaded into the bitmap is costed from its head as every picture the program takes: one
// past a bound is refused at once and the user told its cause and the bound, one within is taken
// (where a PNG of image data past its rows took 4.8 s and a JPEG of 20,006 scans 24.4 s on the
// window's thread). What such pictures cost in CPU is a benchmark's figure (bench_pictures).
TEST_P(PictureLoad, APictureIsTakenOrRefusedWithItsCauseAndBound)
{
    const LoadCase& c = GetParam();
    // The name has no suffix, so PNG, JPEG, GIF and text can be told apart by their bytes alone.
    // It is also the first word of each refusal expected below.
    const QString path = dir.filePath("picture");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::string bytes = c.bytes();
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file.close();
    editor.SetBitmapSize(8, 8);
    changes.clear();
    dialogs->path = path;
    editor.GetButton(MyDrawControl::kLoad).click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !editor.IsLoading(); }, 30000));
    if (c.refused.empty()) {
        EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join("\n").toStdString();
        EXPECT_EQ(changes, std::vector<int>{0});
        // The case taken is a picture of one light colour, so its first pixel has to be set.
        EXPECT_TRUE(editor.Bitmap().Pixel(0, 0));
        return;
    }
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(dialogs->errors, QStringList{QString::fromStdString("picture " + c.refused)});
}

// All four quadrants get the same colour, which makes a plain picture light enough to set pixels.
std::string Png(int width, int height)
{
    const test_png::Colour light{0xC8C8, 0xC8C8, 0xC8C8};
    return test_png::Write(test_png::Quadrants(width, height, 8, PNG_COLOR_TYPE_RGB, false, {light, light, light, light}));
}

// libjpeg's progression of a grey picture has 6 scans: 20,000 copies of its last make 20,006, of
// which one of 64 x 48 may have 896 (64 coefficients in 14 bits). Four channels of 1024 x 1024,
// the first sampled 4 x 4 (16,384 blocks, each other 1,024), a DC and an AC scan of each and the
// AC scan of the first 3,576 times more: 3,584 scans that visit 3,578 x 16,384 + 6 x 1,024 =
// 58,628,096 blocks. A GIF's screen of 8192 x 8192 decodes whole at 4 bytes a pixel: 256 MB.
INSTANTIATE_TEST_SUITE_P(
    Bounds, PictureLoad,
    testing::Values(
        LoadCase{"PngWithDataPastItsRows", [] { return test_png::WithZerosPastRows(Png(64, 64), 200); }, ""},
        LoadCase{"JpegOf20006ScansWithAStrayByte",
                 [] {
                     // The count expected is still 20006, so a stray zero byte at a start-of-scan
                     // marker (0xDA) must not end the counting early.
                     return test_jpeg::WithStrayBytesBefore(
                         test_jpeg::WithLastScanRepeated(test_jpeg::WriteGrey(64, 48, 200), 20000), 0xDA,
                         std::string(1, '\0'));
                 },
                 "is a JPEG of 20006 scans, more than it can need: a JPEG of its colour channels needs at most 896 "
                 "scans."},
        LoadCase{"ArithmeticCodedScansOnAFinelySampledChannel",
                 [] {
                     // 3,584 scans are 4 x 896, and the cause expected is the blocks, not the
                     // scans. The 58,628,096 blocks are told as 58.7 million, rounded up.
                     return test_jpeg::WithChannelScanRepeated(test_jpeg::Write({1024, 1024, 4, 4, true, true}), 0,
                                                               3576);
                 },
                 "is a JPEG of 3584 scans that visit 58.7 million blocks of 8 x 8 pixels: a JPEG may visit at most 12 "
                 "million blocks to decode."},
        LoadCase{"GifOfALargeScreen",
                 [] {
                     // The length is passed because the bytes hold zeros; built from the pointer
                     // alone, the string would end at the first of them.
                     return std::string("GIF89a\x00\x20\x00\x20\x80\x00\x00\x20\x40\xA0\xF0\xC0\x10,\0\0\0\0\x01\0"
                                        "\x01\0\0\x02\x02\x4C\x01\0\x3B",
                                        35);
                 },
                 "is 8192 x 8192 pixels and takes 256 MB to decode: a picture may take at most 128 MB to decode."},
        LoadCase{"Text", [] { return std::string("a line of text\n"); }, "is no picture that can be read."}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

// The window answers while a picture is read: a picture at the bound of the blocks its scans
// visit (grey 2000 x 1600: 50,000 blocks, 240 scans) takes about a second to decode, and a timer
// of the window's thread fires meanwhile.
TEST_F(MyDrawControlTest, TheWindowAnswersWhileAPictureIsRead)
{
    const QString path = dir.filePath("slow.jpg");
    // Six scans are there already, so 234 copies make 240. At 50,000 blocks each they visit
    // exactly 12,000,000, which is still within the bound.
    const std::string bytes =
        test_jpeg::WithLastScanRepeated(test_jpeg::Write({2000, 1600, 1, 1, true, false}), 240 - 6);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    file.close();
    dialogs->path = path;
    editor.GetButton(MyDrawControl::kLoad).click();
    bool answeredWhileReading = false;
    // The timer can fire only once qWaitFor runs the event loop. Had the click decoded the picture
    // itself, IsLoading would already be false by then and the flag would stay false.
    QTimer::singleShot(0, &editor, [&] { answeredWhileReading = editor.IsLoading(); });
    ASSERT_TRUE(QTest::qWaitFor([this] { return !editor.IsLoading(); }, 30000));
    EXPECT_TRUE(answeredWhileReading);
    EXPECT_EQ(changes, std::vector<int>{0});
}

// The copy leaves the first editor and is pasted into two others. 16 x 4 matches and reports one
// change; 16 x 5 differs in height alone, and the paste is dropped without a report.
TEST_F(MyDrawControlTest, ClipboardPastesOnlyIntoTheSameSize)
{
    editor.SetBitmapSize(16, 4);
    editor.SetPixel(3, 3, true);
    editor.GetButton(MyDrawControl::kCopy).click();
    MyDrawControl same;
    same.SetBitmapSize(16, 4);
    MyDrawControl different;
    different.SetBitmapSize(16, 5);
    int sameChanges = 0;
    int differentChanges = 0;
    same.WhenChange = [&](int) { ++sameChanges; };
    different.WhenChange = [&](int) { ++differentChanges; };
    same.PasteBitmap();
    different.PasteBitmap();
    EXPECT_TRUE(same.Bitmap().Pixel(3, 3));
    EXPECT_EQ(sameChanges, 1);
    EXPECT_EQ(differentChanges, 0);
    editor.GetButton(MyDrawControl::kClear).click();
    editor.GetButton(MyDrawControl::kSend).click();
    EXPECT_FALSE(editor.Bitmap().Pixel(3, 3));
    // Sending reports 1, which sets it apart from the 0 of an edit.
    EXPECT_EQ(changes.back(), 1);
}

TEST_F(MyDrawControlTest, MouseDrawsAndErases)
{
    editor.SetBitmapSize(32, 16);
    editor.ShowMenu(true);
    // The editor is never shown here, so isVisible would be false for any child; isVisibleTo asks
    // whether the button would appear along with it.
    EXPECT_TRUE(editor.GetButton(MyDrawControl::kLoad).isVisibleTo(&editor));
    // unit 10: pitch 11, grid below the menu row
    QTest::mousePress(&editor, Qt::LeftButton, Qt::NoModifier, QPoint(25, 20 + 25));
    // Column 25 / 11 = 2, and row (45 - 20) / 11 = 2 after the 20 pixels of the menu row.
    EXPECT_TRUE(editor.Bitmap().Pixel(2, 2));
    // In a move event the held button is found in buttons(), while button() is NoButton. 36 / 11 =
    // 3, so the drag sets the next pixel on the same row.
    QMouseEvent drag(QEvent::MouseMove, QPointF(36, 45), editor.mapToGlobal(QPointF(36, 45)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&editor, &drag);
    QTest::mouseRelease(&editor, Qt::LeftButton, Qt::NoModifier, QPoint(36, 45));
    EXPECT_TRUE(editor.Bitmap().Pixel(3, 2));
    QTest::mousePress(&editor, Qt::RightButton, Qt::NoModifier, QPoint(25, 45));
    EXPECT_FALSE(editor.Bitmap().Pixel(2, 2));
    QTest::mouseRelease(&editor, Qt::RightButton, Qt::NoModifier, QPoint(25, 45));
    QTest::mousePress(&editor, Qt::LeftButton, Qt::NoModifier, QPoint(25, 5)); // above the grid
    // The press, the drag and the erasing press count; the releases and the press in the menu row
    // do not.
    EXPECT_EQ(changes.size(), 3u);
    SaveControlSnapshot(editor, "MyDrawControl_menu");
    EXPECT_EQ(editor.SetUnit(21), -1);
    EXPECT_EQ(editor.SetUnit(1), 0);
    editor.ShowMenu(false);
    // At unit 1 there is no gap between pixels, and with the menu hidden the grid starts at the
    // top, so (30, 9) in the window is pixel (30, 9).
    QTest::mouseClick(&editor, Qt::LeftButton, Qt::NoModifier, QPoint(30, 9));
    EXPECT_TRUE(editor.Bitmap().Pixel(30, 9));
}

} // namespace
