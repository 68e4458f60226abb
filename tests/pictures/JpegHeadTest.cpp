// A JPEG's head is read as its decoder reads it: bytes that stand before a marker (stray bytes,
// fill bytes, stuffed zeros) are skipped wherever they stand, so the frame and every scan are
// found as without them. Each scan is costed by the blocks of 8 x 8 it visits, the coefficients
// of its band in each and the bytes of its coded data.

#include "pictures/PictureCoding.h"
#include "pictures/PictureHeads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using pictures::PictureCoding;

std::string Segment(unsigned marker, const std::string& body)
{
    const std::size_t length = body.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                       static_cast<char>(length & 0xFF)} +
           body;
}

// A frame of components with ids 1, 2, ... and their sampling (horizontal << 4 | vertical).
std::string Frame(unsigned marker, int width, int height, const std::vector<unsigned>& sampling)
{
    std::string body{'\x08', static_cast<char>(height >> 8), static_cast<char>(height & 0xFF),
                     static_cast<char>(width >> 8), static_cast<char>(width & 0xFF),
                     static_cast<char>(sampling.size())};
    for (std::size_t c = 0; c < sampling.size(); ++c)
        body += std::string{static_cast<char>(c + 1), static_cast<char>(sampling[c]), '\0'};
    return Segment(marker, body);
}

// A scan of the components of the ids given and the band from first to last, then 5 bytes of
// coded data: 0x12, a stuffed 0xFF, 0x34, a restart, 0x56.
std::string Scan(const std::vector<unsigned>& ids, unsigned first = 1, unsigned last = 63)
{
    std::string body{static_cast<char>(ids.size())};
    for (unsigned id : ids)
        body += std::string{static_cast<char>(id), '\0'};
    body += std::string{static_cast<char>(first), static_cast<char>(last), '\0'};
    return Segment(0xDA, body) + std::string("\x12\xFF\x00\x34\xFF\xD0\x56", 7);
}

const std::string kStart("\xFF\xD8", 2);
const std::string kEnd("\xFF\xD9", 2);
const std::string kTables = Segment(0xDB, std::string(65, '\x01')) + Segment(0xC4, std::string(17, '\0'));

struct HeadCase {
    const char* what;
    std::string bytes;
    PictureCoding::Kind kind;
    pictures::PictureSize size;
    int scans;
    std::uint64_t blockVisits;
};

// Grey 64 x 48: 8 x 6 = 48 blocks. YCbCr 100 x 60 sampled 2 x 2, 1, 1: MCUs of 16 x 16, 7 x 4 =
// 28 of 4 + 1 + 1 blocks (168) interleaved; Y alone 13 x 8 = 104, Cb alone 7 x 4 = 28. Four
// channels of 64 x 64, the first sampled 4 x 4: it alone 8 x 8 = 64 blocks, each other 2 x 2 =
// 4, the three interleaved in MCUs of 32 x 32: 2 x 2 MCUs of 3 blocks = 12.
TEST(JpegHead, EachScanIsCostedByTheBlocksItVisits)
{
    const HeadCase cases[] = {
        {"grey, three scans", kStart + Frame(0xC2, 64, 48, {0x11}) + Scan({1}) + Scan({1}) + Scan({1}) + kEnd,
         PictureCoding::Kind::JpegProgressive, {64, 48}, 3, 3 * 48},
        {"YCbCr 4:2:0, interleaved then each alone",
         kStart + Frame(0xC2, 100, 60, {0x22, 0x11, 0x11}) + Scan({1, 2, 3}) + Scan({1}) + Scan({2}) + Scan({3}) + kEnd,
         PictureCoding::Kind::JpegProgressive, {100, 60}, 4, 168 + 104 + 28 + 28},
        {"four channels, ten scans of the finely sampled one",
         kStart + Frame(0xC2, 64, 64, {0x44, 0x11, 0x11, 0x11}) + std::string() + Scan({1}) + Scan({1}) + Scan({1}) +
             Scan({1}) + Scan({1}) + Scan({1}) + Scan({1}) + Scan({1}) + Scan({1}) + Scan({1}) + Scan({2, 3, 4}) +
             kEnd,
         PictureCoding::Kind::JpegProgressive, {64, 64}, 11, 10 * 64 + 12},
        {"a scan of a component the frame does not hold: every block",
         kStart + Frame(0xC0, 100, 60, {0x22, 0x11, 0x11}) + Scan({7}) + kEnd, PictureCoding::Kind::JpegSequential,
         {100, 60}, 1, 168},
        {"a scan of one component twice: every block",
         kStart + Frame(0xC0, 100, 60, {0x22, 0x11, 0x11}) + Scan({2, 2}) + kEnd, PictureCoding::Kind::JpegSequential,
         {100, 60}, 1, 168},
        {"a scan cut by the end of the bytes: the decoder reads it on into the end of image it makes up",
         kStart + Frame(0xC2, 64, 48, {0x11}) + Scan({1}) + std::string("\xFF\xDA\x00\x08\x01\x01", 6),
         PictureCoding::Kind::JpegProgressive, {64, 48}, 2, 2 * 48},
        {"scans after the end of the image are not read",
         kStart + Frame(0xC2, 64, 48, {0x11}) + Scan({1}) + kEnd + Scan({1}) + kEnd,
         PictureCoding::Kind::JpegProgressive, {64, 48}, 1, 48},
    };
    for (const HeadCase& c : cases) {
        const PictureCoding coding = pictures::CodingOf(c.bytes);
        EXPECT_EQ(coding.kind, c.kind) << c.what;
        EXPECT_EQ(coding.size, c.size) << c.what;
        EXPECT_EQ(coding.scans, c.scans) << c.what;
        EXPECT_EQ(coding.blockVisits, c.blockVisits) << c.what;
    }
}

// The decoder skips whatever stands before a marker: a stray byte, several, fill bytes 0xFF, a
// stuffed zero 0xFF 0x00, a code below the frame markers; and a length below 2 it reads as 2.
TEST(JpegHead, BytesBeforeAMarkerAreSkippedAsTheDecoderSkipsThem)
{
    const std::string strays[] = {std::string(1, '\0'), std::string("\x00\x11\x22", 3), "\xFF\xFF",
                                  std::string("\xFF\x00", 2), std::string("\x7F\xFF\x00\xFF", 4),
                                  std::string("\xFF\x02", 2), std::string("\xFF\xE1\x00\x00", 4)};
    const std::string frame = Frame(0xC2, 100, 60, {0x22, 0x11, 0x11});
    for (const std::string& stray : strays) {
        const std::string variants[] = {
            kStart + stray + kTables + frame + Scan({1, 2, 3}) + Scan({1}) + kEnd,
            kStart + kTables + stray + frame + Scan({1, 2, 3}) + Scan({1}) + kEnd,
            kStart + kTables + frame + stray + Scan({1, 2, 3}) + Scan({1}) + kEnd,
            kStart + kTables + frame + Scan({1, 2, 3}) + stray + kTables + stray + Scan({1}) + kEnd,
        };
        for (std::size_t at = 0; at < std::size(variants); ++at) {
            const PictureCoding coding = pictures::CodingOf(variants[at]);
            const std::string where = "stray bytes of " + std::to_string(stray.size()) + " at place " + std::to_string(at);
            EXPECT_EQ(coding.kind, PictureCoding::Kind::JpegProgressive) << where;
            EXPECT_EQ(coding.size, (pictures::PictureSize{100, 60})) << where;
            EXPECT_EQ(coding.scans, 2) << where;
            EXPECT_EQ(coding.blockVisits, 168u + 104u) << where;
        }
    }
}

// Grey 64 x 48: 48 blocks. A progressive scan decodes its band in each block it visits: the DC
// band 1, the band of 1 to 5 5, of 6 to 63 58; a band that does not read (its last before its first,
// or past 63) all 64, as does every sequential scan. Each scan holds 5 bytes of coded data (a
// restart and the marker after them are no data); stray bytes before a table are none either,
// while data that runs to the end of the bytes is. Frames 0xC9 and 0xCA code arithmetically.
TEST(JpegHead, EachScanIsCostedByTheCoefficientsOfItsBandAndItsCodedData)
{
    struct WorkCase {
        const char* what;
        std::string bytes;
        bool arithmetic;
        std::uint64_t coefficients;
        std::uint64_t codedBytes;
    };
    const std::string grey = Frame(0xC2, 64, 48, {0x11});
    const WorkCase cases[] = {
        {"Huffman, the bands of libjpeg's progression",
         kStart + grey + Scan({1}, 0, 0) + Scan({1}, 1, 5) + Scan({1}, 6, 63) + kEnd, false, 48 * (1 + 5 + 58), 15},
        {"arithmetic progressive", kStart + Frame(0xCA, 64, 48, {0x11}) + Scan({1}, 0, 0) + Scan({1}, 1, 63) + kEnd,
         true, 48 * (1 + 63), 10},
        {"arithmetic sequential: all 64 whatever the band",
         kStart + Frame(0xC9, 64, 48, {0x11}) + Scan({1}, 0, 0) + kEnd, true, 48 * 64, 5},
        {"bands that do not read", kStart + grey + Scan({1}, 9, 8) + Scan({1}, 1, 64) + kEnd, false, 2 * 48 * 64, 10},
        {"stray bytes before a table between scans",
         kStart + grey + Scan({1}, 0, 0) + kTables + std::string("\x01\x02\x03", 3) + kTables + Scan({1}, 1, 5) + kEnd,
         false, 48 * (1 + 5), 10},
        {"data to the end of the bytes", kStart + grey + Scan({1}, 0, 0) + std::string(20, '\x11'), false, 48, 25},
    };
    for (const WorkCase& c : cases) {
        const PictureCoding coding = pictures::CodingOf(c.bytes);
        EXPECT_EQ(coding.arithmetic, c.arithmetic) << c.what;
        EXPECT_EQ(coding.coefficients, c.coefficients) << c.what;
        EXPECT_EQ(coding.codedBytes, c.codedBytes) << c.what;
    }
}

// Its work is its coefficients and 32 for each byte of its coded data.
TEST(JpegHead, AnArithmeticCodedJpegsWorkIsItsCoefficientsAndItsCodedData)
{
    const PictureCoding coding =
        pictures::CodingOf(kStart + Frame(0xCA, 64, 48, {0x11}) + Scan({1}, 0, 0) + Scan({1}, 1, 63) + kEnd);
    EXPECT_EQ(pictures::ArithmeticWork(coding), 48u * 64u + 32u * 10u);
}

} // namespace
