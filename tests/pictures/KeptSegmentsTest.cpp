// The comment, Exif and colour profile segments of a JPEG cost its decoder nothing: Qt's reader
// keeps them whole (each appended to a list walked end to end: time the square of their number;
// their texts copied several times over), so the intake hands the decoder the picture with each
// replaced by an empty segment no reader keeps. libjpeg, asked to keep them as Qt's reader asks,
// is the judge: it keeps none of what the intake hands over, and decodes the very pixels it
// decodes from the file. Floods of them, many small or few large, are taken at once (the work
// counted as the segments the decoder keeps: none), within the memory of one decode, one at a
// time and four at once through the gate.

#include "pictures/DecodeGate.h"
#include "pictures/JpegForDecoder.h"
#include "pictures/PictureBounds.h"
#include "pictures/intake/PictureIntake.h"
#include "support/TestJpeg.h"

#include <QByteArray>
#include <QSize>
#include <QString>

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdint>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kept_segments_test {

constexpr unsigned kComment = 0xFE;
constexpr unsigned kExif = 0xE1;
constexpr unsigned kProfile = 0xE2;

// What libjpeg makes of a JPEG when it keeps the segments Qt's reader keeps: the segments it kept
// and the picture's grey samples, row after row; nothing of a JPEG it fails on.
struct Decoded {
    bool read = false;
    int kept = 0;
    std::vector<JSAMPLE> samples;
};

struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void Jump(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1); }
void Quiet(j_common_ptr, int) {}

int Kept(const jpeg_decompress_struct& info)
{
    int kept = 0;
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next)
        ++kept;
    return kept;
}

Decoded DecodeKeeping(const std::string& jpeg)
{
    Decoded decoded;
    jpeg_decompress_struct info{};
    ErrorJump errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = Jump;
    errors.manager.emit_message = Quiet;
    jpeg_create_decompress(&info);
    for (const int marker : {JPEG_COM, JPEG_APP0 + 1, JPEG_APP0 + 2})
        jpeg_save_markers(&info, marker, 0xFFFF);
    if (setjmp(errors.jump) == 0) {
        jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
        jpeg_read_header(&info, TRUE);
        info.out_color_space = JCS_GRAYSCALE;
        jpeg_start_decompress(&info);
        std::vector<JSAMPLE> row(info.output_width);
        while (info.output_scanline < info.output_height) {
            JSAMPROW rows[] = {row.data()};
            jpeg_read_scanlines(&info, rows, 1);
            decoded.samples.insert(decoded.samples.end(), row.begin(), row.end());
        }
        decoded.kept = Kept(info); // the end of the decode frees them
        jpeg_finish_decompress(&info);
        decoded.read = true;
    } else {
        decoded.kept = Kept(info);
    }
    jpeg_destroy_decompress(&info);
    return decoded;
}

// The JPEG as the intake hands it to its decoder, read in pieces of `piece` bytes.
std::string Handed(const std::string& jpeg, std::uint64_t* replaced = nullptr, std::size_t piece = 5)
{
    pictures::JpegForDecoder decoder(jpeg);
    std::string handed;
    std::string buffer(piece, '\0');
    for (std::size_t read = decoder.Read(buffer.data(), piece); read > 0; read = decoder.Read(buffer.data(), piece))
        handed.append(buffer, 0, read);
    if (replaced)
        *replaced = decoder.Replaced();
    return handed;
}

std::string Segment(unsigned marker, const std::string& body)
{
    const std::size_t length = body.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                       static_cast<char>(length & 0xFF)} +
           body;
}

// A progressive grey picture with detail (its DC and AC bands of 1 to 5 and 6 to 63 make it up):
// stripes of 3 pixels.
std::string Striped()
{
    std::vector<JSAMPLE> row(48);
    for (std::size_t x = 0; x < row.size(); ++x)
        row[x] = x % 6 < 3 ? 40 : 220;
    return test_jpeg::Compress(48, 32, 1, JCS_GRAYSCALE, row,
                               [](jpeg_compress_struct& compress) { jpeg_simple_progression(&compress); });
}

// Where the n-th segment of the marker begins.
std::size_t At(const std::string& jpeg, unsigned marker, int n)
{
    int seen = 0;
    for (const test_jpeg::Segment& segment : test_jpeg::Segments(jpeg))
        if (segment.marker == marker && seen++ == n)
            return segment.from;
    return std::string::npos;
}

struct HandedCase {
    const char* what;
    std::function<std::string()> jpeg;
    int kept; // segments libjpeg keeps of the file as it is
};

// Segments before the frame (after fill bytes and a stray byte too), between scans, one inside a
// scan's coded data (whose end it marks: the decoder reads the rest of that scan as zeros either
// way), one cut by the end of the bytes; and segments Qt's reader does not keep (APP0, APP13,
// APP14), which stay as they are.
TEST(JpegForDecoder, TheSegmentsQtsReaderKeepsAreReplacedAndThePictureIsTheSame)
{
    const std::string striped = Striped();
    const HandedCase cases[] = {
        {"a comment, Exif and a colour profile before the frame",
         [&] {
             return test_jpeg::WithSegments(
                 test_jpeg::WithSegments(test_jpeg::WithSegments(striped, kComment, 1, 10), kExif, 1, 40), kProfile,
                 1, 300);
         },
         3},
        {"after fill bytes and a stray byte",
         [&] {
             std::string jpeg = striped;
             jpeg.insert(At(jpeg, 0xC2, 0), std::string("\x07\xFF\xFF", 3) + Segment(kComment, "note"));
             return jpeg;
         },
         1},
        {"between two scans",
         [&] {
             std::string jpeg = striped;
             jpeg.insert(At(jpeg, 0xDA, 2), Segment(kComment, "between") + Segment(kExif, "Exif"));
             return jpeg;
         },
         2},
        {"inside a scan's coded data",
         [&] {
             std::string jpeg = striped;
             const std::size_t scan = At(jpeg, 0xDA, 1);
             const std::size_t length = std::size_t(static_cast<unsigned char>(jpeg[scan + 2])) << 8 |
                                        static_cast<unsigned char>(jpeg[scan + 3]);
             jpeg.insert(scan + 2 + length + 3, Segment(kComment, "in the data")); // 3 bytes into its data
             return jpeg;
         },
         1},
        {"a comment cut by the end of the bytes",
         [&] { return striped.substr(0, striped.size() - 2) + std::string("\xFF\xFE\x00", 3); }, 1},
        {"segments no reader keeps",
         [&] {
             return test_jpeg::WithSegments(test_jpeg::WithSegments(striped, 0xED, 3, 10), 0xEE, 1, 12);
         },
         0},
    };
    const Decoded plain = DecodeKeeping(striped);
    ASSERT_TRUE(plain.read);
    for (const HandedCase& c : cases) {
        const std::string jpeg = c.jpeg();
        const Decoded asIs = DecodeKeeping(jpeg);
        std::uint64_t replaced = 0;
        const Decoded handed = DecodeKeeping(Handed(jpeg, &replaced));
        EXPECT_EQ(asIs.kept, c.kept) << c.what;
        EXPECT_EQ(replaced, static_cast<std::uint64_t>(c.kept)) << c.what;
        EXPECT_EQ(handed.kept, 0) << c.what;
        EXPECT_EQ(handed.read, asIs.read) << c.what;
        EXPECT_EQ(handed.samples, asIs.samples) << c.what;
    }
    EXPECT_EQ(DecodeKeeping(Handed(cases[0].jpeg())).samples, plain.samples) << "the picture of the file without them";
}

// Pieces of any size hand over the same bytes.
TEST(JpegForDecoder, AnyPieceHandsTheSameBytes)
{
    const std::string jpeg = test_jpeg::WithSegments(test_jpeg::WithSegments(Striped(), kComment, 7, 3), kExif, 2, 9);
    const std::string whole = Handed(jpeg, nullptr, jpeg.size() + 10);
    for (const std::size_t piece : {1u, 2u, 3u, 4u, 7u, 4096u})
        EXPECT_EQ(Handed(jpeg, nullptr, piece), whole) << piece;
}

QSize HeldFor(QSize whole) { return whole.boundedTo(QSize(100, 100)); }

QString Untranslated(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Each segment begins as its kind does: Exif with its name, a colour profile with its name and
// its place among the profile's segments.
struct Flood {
    const char* name;
    unsigned marker;
    int count;
    std::size_t bytes;
};

std::string_view HeadOf(unsigned marker)
{
    static constexpr std::string_view kExifHead("Exif\0\0MM\0\x2A", 10);
    static constexpr std::string_view kProfileHead("ICC_PROFILE\0\x01\xF0", 14);
    return marker == kExif ? kExifHead : marker == kProfile ? kProfileHead : std::string_view();
}

void PrintTo(const Flood& flood, std::ostream* out) { *out << flood.name; }

QByteArray Flooded(const Flood& flood)
{
    return QByteArray::fromStdString(
        test_jpeg::WithSegments(test_jpeg::WriteGrey(64, 64, 90), flood.marker, flood.count, flood.bytes,
                                HeadOf(flood.marker)));
}

class KeptSegmentFloods : public ::testing::TestWithParam<Flood> {};

// 64 x 64 pictures whose floods took the decoder 7.9 s of CPU (50,000 comments of 8 bytes), 56 s
// (100,000), more than 200 s (200,000) and hours (1,300,000 of 8 bytes: 15.6 MB, within the 16 MB
// of a file): taken at once by the intake, and as the layout keeps them; the decoder keeps none.
TEST_P(KeptSegmentFloods, AFloodIsTakenAtOnceAndTheDecoderKeepsNoneOfIt)
{
    const Flood& flood = GetParam();
    const QByteArray bytes = Flooded(flood);
    ASSERT_LE(static_cast<std::uint64_t>(bytes.size()), pictures::kMaxImageBytes);
    std::uint64_t replaced = 0;
    EXPECT_EQ(DecodeKeeping(Handed(bytes.toStdString(), &replaced, 4096)).kept, 0);
    EXPECT_EQ(replaced, static_cast<std::uint64_t>(flood.count));
    for (const pictures::PictureIntake& intake : {pictures::TakePictureBytes(bytes, HeldFor, pictures::Decoding{}),
                                                  pictures::ReadKeptPicture(bytes, HeldFor, pictures::Decoding{})}) {
        ASSERT_TRUE(intake.IsTaken()) << pictures::RefusalText(intake, Untranslated).toStdString();
        EXPECT_EQ(intake.image.size(), QSize(64, 64));
    }
}

INSTANTIATE_TEST_SUITE_P(
    ManySmallOrFewLarge, KeptSegmentFloods,
    ::testing::Values(Flood{"Comments50000Of8Bytes", kComment, 50'000, 8},
                      Flood{"Comments200000Of8Bytes", kComment, 200'000, 8},
                      Flood{"Comments1300000Of8Bytes", kComment, 1'300'000, 8},
                      Flood{"Exif200000Of8Bytes", kExif, 200'000, 8},
                      Flood{"Profiles200000Of8Bytes", kProfile, 200'000, 8},
                      Flood{"Comments240Of64KB", kComment, 240, 65'533}, Flood{"Exif240Of64KB", kExif, 240, 65'533},
                      Flood{"Profiles240Of64KB", kProfile, 240, 65'533}),
    [](const ::testing::TestParamInfo<Flood>& info) { return std::string(info.param.name); });

long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string_view(field).size()));
    return 0;
}

// How far the process's peak grows while work runs, in KiB.
long PeakGrowthKilobytes(const std::function<void()>& work)
{
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKilobytes("VmRSS:");
    work();
    return StatusKilobytes("VmHWM:") - before;
}

class KeptSegmentMemory : public ::testing::TestWithParam<Flood> {};

// 240 segments of 64 KB (15.7 MB) had made a peak of 143 MB for comments and 49 MB for Exif or
// colour profiles, 464 MB four at once through the gate, past the 128 MiB of one decode and the
// 256 MiB of all. A picture of 64 x 64 takes a few hundred KB to decode: the process grows by far
// less than 16 MB for one, 32 MB for four at once.
TEST_P(KeptSegmentMemory, AFloodIsTakenWithinTheMemoryOfItsPictureOneAtATimeAndFourAtOnce)
{
    const QByteArray bytes = Flooded(GetParam());
    pictures::PictureIntake::Refusal refusal = pictures::PictureIntake::Refusal::Stopped;
    const long one = PeakGrowthKilobytes(
        [&] { refusal = pictures::TakePictureBytes(bytes, HeldFor, pictures::Decoding{}).refusal; });
    EXPECT_EQ(refusal, pictures::PictureIntake::Refusal::None);
    EXPECT_LT(one, 16 * 1024) << one << " KiB for one";

    pictures::Decoding decoding;
    decoding.gate = std::make_shared<pictures::DecodeGate>(pictures::kMaxDecodingBytes);
    std::vector<pictures::PictureIntake::Refusal> refusals;
    const long four = PeakGrowthKilobytes([&] {
        std::vector<std::future<pictures::PictureIntake::Refusal>> takes;
        for (int i = 0; i < 4; ++i)
            takes.push_back(std::async(std::launch::async, [&] {
                return pictures::TakePictureBytes(bytes, HeldFor, decoding).refusal;
            }));
        for (auto& take : takes)
            refusals.push_back(take.get());
    });
    EXPECT_EQ(refusals, std::vector<pictures::PictureIntake::Refusal>(4, pictures::PictureIntake::Refusal::None));
    EXPECT_LT(four, 32 * 1024) << four << " KiB for four at once";
}

INSTANTIATE_TEST_SUITE_P(FewLarge, KeptSegmentMemory,
                         ::testing::Values(Flood{"Comments240Of64KB", kComment, 240, 65'533},
                                           Flood{"Exif240Of64KB", kExif, 240, 65'533},
                                           Flood{"Profiles240Of64KB", kProfile, 240, 65'533}),
                         [](const ::testing::TestParamInfo<Flood>& info) { return std::string(info.param.name); });

} // namespace kept_segments_test
