// Metres to pixels and back at the scales the designer zooms through, and the element
// rectangle operations the designer builds elements with.

#include "rack/CanvasGeometry.h"
#include "rack/Geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

using rack::MetreRect;
using rack::PixelRect;

struct PlaceCase {
    float scale;
    MetreRect rect;
    PixelRect expected;
};

class DesignerGeometryTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(DesignerGeometryTest, PlacesEveryEdgeOnItsNearestPixel)
{
    const PlaceCase& c = GetParam();
    EXPECT_EQ(rack::PlaceRect(c.rect, c.scale), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, DesignerGeometryTest,
    ::testing::Values(PlaceCase{100.0f, {0.5f, 0.983f, 0.0f, 0.1f}, {50, 0, 98, 10}},
                      PlaceCase{150.0f, {0.5f, 0.983f, 0.0f, 0.1f}, {75, 0, 147, 15}},
                      PlaceCase{50.0f, {0.5f, 0.983f, 1.25f, 2.0f}, {25, 62, 49, 100}},
                      PlaceCase{800.0f, {0.5f, 0.983f, 1.25f, 2.0f}, {400, 1000, 786, 1600}},
                      PlaceCase{800.0f, {99.5f, 100.0f, 99.9f, 100.0f}, {79600, 79920, 80000, 80000}},
                      PlaceCase{333.0f, {0.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0}},
                      // 50.6, 0.4, 98.7 and 10.6 pixels: the nearest, not the one below.
                      PlaceCase{100.0f, {0.506f, 0.987f, 0.004f, 0.106f}, {51, 0, 99, 11}},
                      // 712.5 and 37.5 pixels at 75: a half goes to the even pixel.
                      PlaceCase{75.0f, {9.5f, 10.0f, 0.5f, 1.5f}, {712, 38, 750, 112}}));

TEST(DesignerGeometry, PixelsToTheNearestMetres)
{
    for (float scale : {50.0f, 66.6f, 75.0f, 100.0f, 150.0f, 200.0f, 400.0f, 800.0f}) {
        EXPECT_EQ(rack::PixelsToMetres(0, scale), 0.0f) << scale;
        EXPECT_EQ(rack::PixelsToMetres(5, scale), static_cast<float>(5.0 / scale)) << scale;
        EXPECT_EQ(rack::PixelsToMetres(-300, scale), static_cast<float>(-300.0 / scale)) << scale;
    }
    EXPECT_EQ(rack::PixelsToMetres(100, 0.0f), 0.0f) << "no scale";
    EXPECT_EQ(rack::MetresToPixels(std::numeric_limits<double>::quiet_NaN(), 100.0f), 0);
    EXPECT_EQ(rack::MetresToPixels(1e30, 800.0f), std::numeric_limits<int>::max() / 4) << "held within the int range";
}

// The scales a user reaches: the toolbar's steps, the wheel's from 100 pixels per metre both ways,
// and the scales that fit a sheet into views of every size (100 x the minimum zoom).
std::vector<float> ReachableScales()
{
    std::vector<float> scales{50.0f, 75.0f, 87.0f, 100.0f, 200.0f, 400.0f, 800.0f};
    for (float factor : {1.5f, 0.666f}) {
        float scale = 100.0f;
        for (int turn = 0; turn < 8; ++turn)
            scales.push_back(scale = std::clamp(scale * factor, 50.0f, 800.0f));
    }
    for (int view = 501; view < 2000; view += 37)
        scales.push_back(100.0f * static_cast<float>(view / 10.0 * 0.01));
    return scales;
}

// A pixel taken to metres comes back to the same pixel at every scale: what is dropped or dragged
// to a pixel is drawn on that pixel.
TEST(DesignerGeometry, APixelToMetresAndBackIsTheSamePixelAtEveryScale)
{
    for (float scale : ReachableScales())
        for (int pixel = 0; pixel <= 2000; ++pixel) {
            ASSERT_EQ(rack::MetresToPixels(rack::PixelsToMetres(pixel, scale), scale), pixel) << "at " << scale;
            ASSERT_EQ(rack::MetresToPixels(rack::PixelsToMetres(-pixel, scale), scale), -pixel) << "at " << scale;
        }
}

TEST(DesignerGeometry, BuildsAndMovesRectangles)
{
    MetreRect rect;
    rect.SetHorz(1.0f, 3.0f);
    rect.SetVert(2.0f, 0.8f);
    EXPECT_EQ(rect, (MetreRect{1.0f, 4.0f, 2.0f, 2.8f}));
    rect.SetHorz(0.5f, 0.0f); // no width: only a shift
    EXPECT_FLOAT_EQ(rect.left, 1.5f);
    EXPECT_FLOAT_EQ(rect.Width(), 3.0f);
    rect.MoveTo(0.25f, 0.5f);
    EXPECT_FLOAT_EQ(rect.left, 0.25f);
    EXPECT_FLOAT_EQ(rect.top, 0.5f);
    EXPECT_FLOAT_EQ(rect.Width(), 3.0f);
    EXPECT_FLOAT_EQ(rect.Height(), 0.8f);
    // Embedded controls scale by the zoom alone.
    EXPECT_EQ(rack::EmbeddedRect({0.0f, 0.5f, 0.0f, 0.1f}, 100.0f), (PixelRect{0, 0, 50, 10}));
}

TEST(DesignerCanvasGeometry, MovesInZOrderStayWithinTheChildren)
{
    EXPECT_EQ(rack::ZOrderTarget(4, -100, 5), 0); // "Move first" on the back-most of five
    EXPECT_EQ(rack::ZOrderTarget(0, 100, 5), 4);
    EXPECT_EQ(rack::ZOrderTarget(2, 1, 5), 3);
    EXPECT_EQ(rack::ZOrderTarget(2, -1, 5), 1);
    EXPECT_EQ(rack::ZOrderTarget(0, -1, 5), 0);
}

TEST(DesignerCanvasGeometry, ZoomNeverShowsLessThanTheWholeSheet)
{
    EXPECT_FLOAT_EQ(rack::MinimumZoom(0, 600, 10, 10), 1.0f); // not laid out yet
    EXPECT_FLOAT_EQ(rack::MinimumZoom(800, 600, 10, 10), 0.6f);
    EXPECT_FLOAT_EQ(rack::MinimumZoom(50, 50, 10, 10), 0.05f);
    EXPECT_FLOAT_EQ(rack::MinimumZoom(5, 5, 10, 10), 0.01f);
    // A view larger than the sheet: "Normal" shows the whole sheet at the fitting scale.
    const float minimum = rack::MinimumZoom(1200, 1500, 10, 10);
    EXPECT_FLOAT_EQ(rack::ZoomScale(1.0f, minimum), 120.0f);
    EXPECT_FLOAT_EQ(rack::ZoomScale(8.0f, minimum), 800.0f);
    EXPECT_FLOAT_EQ(rack::ZoomScale(0.5f, 0.01f), 50.0f);
}

TEST(DesignerCanvasGeometry, WheelStepsStayWithinFiftyToEightHundred)
{
    float scale = 100.0f;
    for (int i = 0; i < 10; ++i)
        scale = rack::WheelScale(scale, 120, 0.01f);
    EXPECT_FLOAT_EQ(scale, 800.0f);
    for (int i = 0; i < 10; ++i)
        scale = rack::WheelScale(scale, -120, 0.01f);
    EXPECT_FLOAT_EQ(scale, 50.0f);
    // Never below the fitting scale, even above 800.
    EXPECT_FLOAT_EQ(rack::WheelScale(100.0f, -120, 9.0f), 900.0f);
}

TEST(DesignerCanvasGeometry, GridReachesTheWholeMetresOfAWideSheet)
{
    const rack::GridLines grid = rack::SheetGrid(10.5, 4.0, 1.0f, 1.0f, 100.0f);
    EXPECT_EQ(grid.columns, (std::vector<int>{0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}));
    EXPECT_EQ(grid.columnEnd, 400);
    EXPECT_EQ(grid.rows, (std::vector<int>{0, 100, 200, 300}));
    EXPECT_EQ(grid.rowEnd, 1000);
    const rack::GridLines shown = rack::VisibleGrid(grid, {150, 50, 450, 250});
    EXPECT_EQ(shown.columns, (std::vector<int>{200, 300, 400}));
    EXPECT_EQ(shown.rows, (std::vector<int>{100, 200}));
    // A sheet of 100 metres at 800 pixels per metre: 101 lines, never an endless loop at pitch 0.
    EXPECT_EQ(rack::SheetGrid(100, 100, 1.0f, 1.0f, 800.0f).columns.size(), 100u);
    EXPECT_EQ(rack::SheetGrid(10, 10, 0.0f, 0.0f, 100.0f).columns.size(), 1u);
    // At 61.23 pixels per metre the line at 3 m is at pixel 184 (183.69), where an element whose
    // left edge is at 3 m is drawn.
    EXPECT_EQ(rack::SheetGrid(10, 10, 1.0f, 1.0f, 61.23f).columns[3], 184);
    EXPECT_EQ(rack::PlaceRect({3.0f, 4.0f, 3.0f, 4.0f}, 61.23f).left, 184);
}

} // namespace
