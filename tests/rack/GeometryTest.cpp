// Metres to pixels and back at the scales the designer zooms through, and the element
// rectangle operations the designer builds elements with.

#include "rack/CanvasGeometry.h"
#include "rack/Geometry.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using rack::MetreRect;
using rack::PixelRect;

struct PlaceCase {
    float scale;
    MetreRect rect;
    PixelRect expected;
};

class DesignerGeometryTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(DesignerGeometryTest, PlacesEveryEdgeTruncatedAtTheScale)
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
                      PlaceCase{333.0f, {0.0f, 0.0f, 0.0f, 0.0f}, {0, 0, 0, 0}}));

TEST(DesignerGeometry, PixelsBackToMetresThroughTheReciprocal)
{
    for (float scale : {50.0f, 100.0f, 150.0f, 200.0f, 400.0f, 800.0f}) {
        EXPECT_EQ(rack::PixelsToMetres(0, scale), 0.0f) << scale;
        EXPECT_FLOAT_EQ(rack::PixelsToMetres(5, scale), 5.0f / scale) << scale;
        // A whole pixel rectangle comes back to its pixels.
        const PixelRect pixels{50, 100, 150, 175};
        const PixelRect back = rack::PlaceRect(rack::ToMetreRect(pixels, scale), scale);
        EXPECT_LE(std::abs(back.right - pixels.right), 1) << scale;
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

// A width of 0.5 m set at 100 pixels per metre, resized at 75 (where it is 37.5 pixels wide) on a
// sheet of 10 x 10 m: an edge the resize left keeps its metres, a moved one takes its pixel's.
TEST(DesignerGeometry, AResizeKeepsTheMetresOfTheEdgesItLeft)
{
    const MetreRect sheet{0.0f, 10.0f, 0.0f, 10.0f};
    const MetreRect set{1.0f, 1.5f, 1.0f, 2.0f};
    const PixelRect from = rack::PlaceRect(set, 75.0f);
    ASSERT_EQ(from, (PixelRect{75, 75, 112, 150}));
    const MetreRect taller = rack::ResizedMetres(from, set, {75, 75, 112, 165}, 75.0f, sheet);
    EXPECT_EQ(taller.left, 1.0f);
    EXPECT_EQ(taller.right, 1.5f);
    EXPECT_EQ(taller.top, 1.0f);
    EXPECT_FLOAT_EQ(taller.bottom, 2.2f);
    EXPECT_EQ(rack::ResizedMetres(from, set, from, 75.0f, sheet), set) << "out and back";
    EXPECT_FLOAT_EQ(rack::ResizedMetres(from, set, {75, 75, 120, 150}, 75.0f, sheet).right, 1.6f);
}

// Where the sheet's edge falls inside a pixel (10.5 m at 75 pixels per metre is 787.5 pixels, 10 m
// at 66.6 is 665.99998, placed in single precision at 666): an edge resized onto the sheet's last
// pixel lies on the sheet's edge, one a pixel short keeps its pixel's metres.
TEST(DesignerGeometry, AnEdgeResizedOntoTheSheetsEdgeLiesOnIt)
{
    const struct {
        float scale;
        float sheet;
        int edge;       // the pixel the right and bottom edges are dragged to
        float expected; // their metres
    } cases[] = {
        {75.0f, 10.5f, 787, 10.5f},    {75.0f, 10.5f, 786, 10.48f},     {66.6f, 10.0f, 666, 10.0f},
        {66.6f, 10.0f, 665, 9.98498f}, {99.9f, 10.5f, 1048, 10.5f},     {150.0f, 10.5f, 1575, 10.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.edge);
        const MetreRect sheet{0.0f, c.sheet, 0.0f, c.sheet};
        const MetreRect set{5.0f, 6.0f, 5.0f, 6.0f};
        const PixelRect from = rack::PlaceRect(set, c.scale);
        const MetreRect r = rack::ResizedMetres(from, set, {from.left, from.top, c.edge, c.edge}, c.scale, sheet);
        EXPECT_NEAR(r.right, c.expected, 1e-5f);
        EXPECT_NEAR(r.bottom, c.expected, 1e-5f);
        EXPECT_EQ(r.left, 5.0f);
        EXPECT_EQ(r.top, 5.0f);
        if (c.expected == c.sheet) {
            EXPECT_EQ(r.right, c.sheet);
            EXPECT_EQ(r.bottom, c.sheet);
        }
        // Dragged to the sheet's first pixel, the left and top edges lie on 0.
        const MetreRect wide = rack::ResizedMetres(from, set, {0, 0, from.right, from.bottom}, c.scale, sheet);
        EXPECT_EQ(wide.left, 0.0f);
        EXPECT_EQ(wide.top, 0.0f);
    }
}

// A selection moved onto an edge of the sheet shifts in metres as far as its side lies from that
// edge; a move that stops short shifts by the metres of its pixels.
TEST(DesignerCanvasGeometry, AMoveOntoTheSheetsEdgeReachesItInMetres)
{
    const struct {
        const char* move;
        float scale;
        float sheet; // width and height, metres
        MetreRect metres;
        rack::PixelPoint delta;
        rack::MetreShift expected;
    } cases[] = {
        // 1.5 m is pixel 99 at 66.6, the sheet's 10 m pixel 666: 567 pixels reach it, 8.5 m.
        {"right onto the edge", 66.6f, 10.0f, {1.0f, 1.5f, 1.0f, 1.5f}, {567, 0}, {8.5f, 0.0f}},
        {"right short of it", 66.6f, 10.0f, {1.0f, 1.5f, 1.0f, 1.5f}, {560, 0}, {8.408408f, 0.0f}},
        // 1.005 m is pixel 100 at 99.9: 100 pixels left reach 0.
        {"left onto the edge", 99.9f, 10.0f, {1.005f, 1.5f, 1.0f, 1.5f}, {-100, 0}, {-1.005f, 0.0f}},
        // 9.9 m is pixel 742 at 75, the sheet's 10.5 m pixel 787: 45 pixels down reach it, 0.6 m.
        {"down onto the edge", 75.0f, 10.5f, {1.0f, 1.5f, 9.5f, 9.9f}, {0, 45}, {0.0f, 0.6f}},
        {"down and right", 75.0f, 10.5f, {1.0f, 1.5f, 9.5f, 9.9f}, {30, 45}, {0.4f, 0.6f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        const MetreRect sheet{0.0f, c.sheet, 0.0f, c.sheet};
        const rack::MetreShift shift =
            rack::MoveMetres(rack::PlaceRect(c.metres, c.scale), c.metres, c.delta, sheet, c.scale);
        EXPECT_NEAR(shift.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(shift.y, c.expected.y, 1e-5f);
    }
}

TEST(DesignerGeometry, TheLeastSizeTakesWholePixels)
{
    EXPECT_EQ(rack::LeastPixels(0.01f, 50.0f), 1);
    EXPECT_EQ(rack::LeastPixels(0.01f, 100.0f), 1);
    EXPECT_EQ(rack::LeastPixels(0.01f, 150.0f), 2);
    EXPECT_EQ(rack::LeastPixels(0.01f, 200.0f), 2);
    EXPECT_EQ(rack::LeastPixels(0.01f, 800.0f), 8);
}

TEST(DesignerCanvasGeometry, ClipsASelectionMoveAtTheSheetEdges)
{
    const PixelRect view{0, 0, 1000, 1000};
    struct Case {
        PixelRect bounds;
        int dx, dy;
        std::optional<rack::PixelPoint> expected;
    } cases[] = {
        {{100, 100, 200, 200}, 5, 0, rack::PixelPoint{5, 0}},
        {{100, 100, 997, 200}, 5, 0, rack::PixelPoint{3, 0}},    // 3 pixels from the right edge
        {{2, 100, 200, 200}, -5, -5, rack::PixelPoint{-2, -5}},
        {{100, 100, 1000, 1000}, 5, 5, std::nullopt},            // already at both edges
        {{0, 0, 50, 50}, -5, 0, std::nullopt},
        {{0, 0, 50, 50}, -5, 7, rack::PixelPoint{0, 7}},
        // Reaching 74 pixels past the bottom already: no further down, and never pulled up.
        {{100, 100, 200, 1074}, 0, 8, std::nullopt},
        {{100, 100, 200, 1074}, 8, 8, rack::PixelPoint{8, 0}},
        {{100, 100, 200, 1074}, 0, -8, rack::PixelPoint{0, -8}},
        {{-30, 100, 200, 200}, -4, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rack::ClipMove(c.bounds, view, c.dx, c.dy), c.expected) << c.bounds.left << "," << c.bounds.right;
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
}

} // namespace
