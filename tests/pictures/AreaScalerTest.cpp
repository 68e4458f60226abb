// A picture scaled down as its rows come in: each pixel of the smaller size is the average of the
// pixels of the picture that fall on it, colours premultiplied by their alpha.

#include "pictures/AreaScaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using pictures::PictureSize;

constexpr std::uint32_t Opaque(std::uint32_t red) { return 0xFF000000u | red << 16; }

struct ScaleCase {
    const char* what;
    PictureSize whole;
    std::vector<std::uint32_t> pixels; // row after row
    PictureSize target;
    std::vector<std::uint32_t> scaled;
    bool opaque;
};

// Column x falls on x * target width / width: of 3 on 2, columns 0 and 1 on 0 and column 2 on 1;
// rows alike: of 5 on 2, rows 0 to 2 on 0 and rows 3 and 4 on 1.
TEST(AreaScaler, EachPixelIsTheAverageOfThePixelsThatFallOnIt)
{
    const ScaleCase cases[] = {
        {"4 x 2 on 2 x 1",
         {4, 2},
         {Opaque(10), Opaque(20), Opaque(30), Opaque(40), Opaque(50), Opaque(60), Opaque(70), Opaque(80)},
         {2, 1},
         {Opaque(35), Opaque(55)},
         true},
        {"3 on 2", {3, 1}, {Opaque(10), Opaque(20), Opaque(30)}, {2, 1}, {Opaque(15), Opaque(30)}, true},
        {"5 rows on 2",
         {1, 5},
         {Opaque(10), Opaque(20), Opaque(60), Opaque(100), Opaque(200)},
         {1, 2},
         {Opaque(30), Opaque(150)},
         true},
        {"halves rounded up", {2, 1}, {Opaque(1), Opaque(2)}, {1, 1}, {Opaque(2)}, true},
        {"a size of its own", {2, 1}, {Opaque(7), 0x80402010u}, {2, 1}, {Opaque(7), 0x80402010u}, false},
        // Transparent black beside opaque white: half covered, premultiplied.
        {"alpha", {2, 1}, {0x00000000u, 0xFFFFFFFFu}, {1, 1}, {0x80808080u}, false},
        {"every channel", {2, 1}, {0xFF102030u, 0xFF305070u}, {1, 1}, {0xFF203850u}, true},
    };
    for (const ScaleCase& c : cases) {
        std::vector<std::uint32_t> out(static_cast<std::size_t>(c.target.width * c.target.height));
        pictures::AreaScaler scaler(c.whole, {out.data(), static_cast<std::size_t>(c.target.width), c.target});
        for (int y = 0; y < c.whole.height; ++y) {
            EXPECT_FALSE(scaler.IsDone()) << c.what;
            scaler.AddRow(c.pixels.data() + static_cast<std::size_t>(y * c.whole.width));
        }
        EXPECT_TRUE(scaler.IsDone()) << c.what;
        EXPECT_EQ(out, c.scaled) << c.what;
        EXPECT_EQ(scaler.IsOpaque(), c.opaque) << c.what;
    }
}

// Rows are written into the target where its stride puts them, and rows after the last change
// nothing.
TEST(AreaScaler, RowsLandAtTheirStrideAndNothingPastTheLastRow)
{
    constexpr std::uint32_t kUntouched = 0x12345678u;
    std::vector<std::uint32_t> out(2 * 3, kUntouched);
    pictures::AreaScaler scaler({4, 4}, {out.data(), 3, {2, 2}});
    const std::uint32_t row[] = {Opaque(40), Opaque(40), Opaque(80), Opaque(80)};
    for (int y = 0; y < 6; ++y)
        scaler.AddRow(row);
    EXPECT_EQ(out,
              (std::vector<std::uint32_t>{Opaque(40), Opaque(80), kUntouched, Opaque(40), Opaque(80), kUntouched}));
}

TEST(AreaScaler, ATargetFitsWhereItIsNowhereLarger)
{
    EXPECT_TRUE(pictures::AreaScaler::Fits({10, 10}, {10, 1}));
    EXPECT_FALSE(pictures::AreaScaler::Fits({10, 10}, {11, 1}));
    EXPECT_FALSE(pictures::AreaScaler::Fits({10, 10}, {0, 1}));
    EXPECT_FALSE(pictures::AreaScaler::Fits({}, {1, 1}));
    // For each column of the target, its count of 4 bytes and 4 sums of 8.
    EXPECT_EQ(pictures::AreaScaler::BytesFor(640), 23040u);
}

} // namespace
