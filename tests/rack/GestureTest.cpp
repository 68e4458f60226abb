// A drag on the designer's sheet in metres: the handles' snapped, mirrored and proportional drags,
// each step from where the press was at the zoom of the moment, the sheet's edge and the least size,
// and a model of random drags against what every drag keeps.

#include "rack/ElementData.h"
#include "rack/Gesture.h"
#include "rack/SheetPlace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using rack::DragKeys;
using rack::Gesture;
using rack::MetreRect;
using rack::PixelPoint;
namespace Handle = rack::Handle;

constexpr DragKeys kCtrl{true, false, false};
constexpr DragKeys kShift{false, true, false};
constexpr DragKeys kAlt{false, false, true};

// A press at a pixel of the sheet at 100 pixels per metre.
rack::MetrePoint At100(PixelPoint p) { return rack::PixelsToMetres(p, 100.0f); }

void ExpectRect(const MetreRect& r, const MetreRect& expected, const char* what)
{
    EXPECT_NEAR(r.left, expected.left, 1e-5f) << what;
    EXPECT_NEAR(r.right, expected.right, 1e-5f) << what;
    EXPECT_NEAR(r.top, expected.top, 1e-5f) << what;
    EXPECT_NEAR(r.bottom, expected.bottom, 1e-5f) << what;
}

struct DragCase {
    const char* what;
    MetreRect start;
    int handle;      // Inside: a move
    PixelPoint press; // at 100 pixels per metre
    PixelPoint by;
    DragKeys keys;
    MetreRect expected;
};

// On a sheet from -5 to 5 m each way, at 100 pixels per metre: the part pressed moves its edges
// by the pointer's way, snapped to 4 pixels toward zero unless Alt is held.
class GestureDragTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(GestureDragTest, ChangesTheEdgesOfThePartPressed)
{
    const DragCase& c = GetParam();
    const MetreRect area{-5.0f, 5.0f, -5.0f, 5.0f};
    const Gesture drag = c.handle == Handle::Inside ? Gesture::Move({c.start}, At100(c.press), area)
                                                    : Gesture::Resize(c.start, c.handle, At100(c.press), area);
    const std::vector<MetreRect> places = drag.At({c.press.x + c.by.x, c.press.y + c.by.y}, 100.0f, c.keys);
    ASSERT_EQ(places.size(), 1u);
    ExpectRect(places[0], c.expected, c.what);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, GestureDragTest,
    ::testing::Values(
        DragCase{"right edge snaps to 4", {0, 1, 0, 0.5f}, Handle::Right, {100, 25}, {7, 0}, {}, {0, 1.04f, 0, 0.5f}},
        DragCase{"alt does not snap", {0, 1, 0, 0.5f}, Handle::Right, {100, 25}, {7, 0}, kAlt, {0, 1.07f, 0, 0.5f}},
        DragCase{"negative ways snap toward zero", {0, 1, 0, 0.5f}, Handle::Inside, {50, 25}, {-7, -3}, {},
                 {-0.04f, 0.96f, 0, 0.5f}},
        DragCase{"ctrl keeps the proportions", {0, 1, 0, 0.5f}, Handle::BottomRight, {100, 50}, {20, 0}, kCtrl,
                 {0, 1.2f, 0, 0.6f}},
        DragCase{"ctrl on an edge moves its neighbour", {0, 1, 0, 0.5f}, Handle::Right, {100, 25}, {20, 0}, kCtrl,
                 {0, 1.2f, 0, 0.6f}},
        DragCase{"ctrl on the top edge takes the left one along", {0, 1, 0, 0.5f}, Handle::Top, {50, 0}, {0, 8}, kCtrl,
                 {0.16f, 1, 0.08f, 0.5f}},
        DragCase{"shift mirrors the edge", {0, 1, 0, 0.5f}, Handle::Right, {100, 25}, {8, 0}, kShift,
                 {-0.08f, 1.08f, 0, 0.5f}},
        DragCase{"centre grows on every side", {1, 2, 1, 1.5f}, Handle::Centre, {150, 125}, {8, 4}, {},
                 {0.92f, 2.08f, 0.96f, 1.54f}},
        DragCase{"left past right stops at the least size", {0, 1, 0, 0.5f}, Handle::Left, {0, 25}, {120, 0}, {},
                 {0.99f, 1, 0, 0.5f}}));

// A sheet of 4 x 3 m around (0.2, 0.2) to (1.2, 0.7) at 100 pixels per metre: a handle dragged past
// the sheet's edge stops on it and the opposite edge stays; an edge dragged onto or past its
// opposite one stops the least size (1 cm) from it; a move stops where the element meets the edge.
class GestureLimitTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(GestureLimitTest, StopsAtTheSheetsEdgeAndTheLeastSize)
{
    const DragCase& c = GetParam();
    const MetreRect area{0.0f, 4.0f, 0.0f, 3.0f};
    const Gesture drag = c.handle == Handle::Inside ? Gesture::Move({c.start}, At100(c.press), area)
                                                    : Gesture::Resize(c.start, c.handle, At100(c.press), area);
    // Every step from the press: halfway there, then there.
    drag.At({c.press.x + c.by.x / 2, c.press.y + c.by.y / 2}, 100.0f, c.keys);
    ExpectRect(drag.At({c.press.x + c.by.x, c.press.y + c.by.y}, 100.0f, c.keys).at(0), c.expected, c.what);
}

constexpr MetreRect kFramed{0.2f, 1.2f, 0.2f, 0.7f};

INSTANTIATE_TEST_SUITE_P(
    Limits, GestureLimitTest,
    ::testing::Values(
        DragCase{"left", kFramed, Handle::Left, {20, 45}, {-40, 0}, {}, {0, 1.2f, 0.2f, 0.7f}},
        DragCase{"top", kFramed, Handle::Top, {70, 20}, {0, -40}, {}, {0.2f, 1.2f, 0, 0.7f}},
        DragCase{"top-left", kFramed, Handle::TopLeft, {20, 20}, {-40, -40}, {}, {0, 1.2f, 0, 0.7f}},
        DragCase{"top-right", kFramed, Handle::TopRight, {120, 20}, {400, -40}, {}, {0.2f, 4, 0, 0.7f}},
        DragCase{"right", kFramed, Handle::Right, {120, 45}, {400, 0}, {}, {0.2f, 4, 0.2f, 0.7f}},
        DragCase{"bottom", kFramed, Handle::Bottom, {70, 70}, {0, 400}, {}, {0.2f, 1.2f, 0.2f, 3}},
        DragCase{"bottom-left", kFramed, Handle::BottomLeft, {20, 70}, {-40, 400}, {}, {0, 1.2f, 0.2f, 3}},
        DragCase{"bottom-right", kFramed, Handle::BottomRight, {120, 70}, {400, 400}, {}, {0.2f, 4, 0.2f, 3}},
        DragCase{"right onto the left edge", kFramed, Handle::Right, {120, 45}, {-100, 0}, {}, {0.2f, 0.21f, 0.2f, 0.7f}},
        DragCase{"right past the left edge", kFramed, Handle::Right, {120, 45}, {-200, 0}, {}, {0.2f, 0.21f, 0.2f, 0.7f}},
        DragCase{"left past the right edge", kFramed, Handle::Left, {20, 45}, {160, 0}, {}, {1.19f, 1.2f, 0.2f, 0.7f}},
        DragCase{"bottom past the top edge", kFramed, Handle::Bottom, {70, 70}, {0, -80}, {}, {0.2f, 1.2f, 0.2f, 0.21f}},
        DragCase{"centre past its own middle", kFramed, Handle::Centre, {70, 45}, {-60, -28}, {},
                 {0.695f, 0.705f, 0.445f, 0.455f}},
        DragCase{"centre past the sheet", kFramed, Handle::Centre, {70, 45}, {40, 40}, {}, {0, 1.6f, 0, 1.1f}},
        DragCase{"shift past the sheet", kFramed, Handle::Right, {120, 45}, {40, 0}, kShift, {0, 1.6f, 0.2f, 0.7f}},
        DragCase{"a move", kFramed, Handle::Inside, {50, 45}, {-40, 0}, {}, {0, 1.0f, 0.2f, 0.7f}}));

// A text of 3 x 0.8 m by its right or bottom edge or corner on a sheet of 10 m, with Ctrl held: the
// proportions stay, and the whole drag stops where its first edge meets the sheet's edge. An edge on
// the sheet's edge already leaves nothing to drag that way.
class GestureProportionTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(GestureProportionTest, KeepsTheProportionsUpToTheSheetsEdge)
{
    const DragCase& c = GetParam();
    const MetreRect sheet{0.0f, 10.0f, 0.0f, 10.0f};
    const Gesture drag = Gesture::Resize(c.start, c.handle, At100(c.press), sheet);
    const MetreRect r = drag.At({c.press.x + c.by.x, c.press.y + c.by.y}, 100.0f, c.keys).at(0);
    ExpectRect(r, c.expected, c.what);
    if (c.keys.ctrl) {
        EXPECT_NEAR(r.Width() / r.Height(), 3.75f, 1e-4f) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    AtTheEdge, GestureProportionTest,
    ::testing::Values(
        DragCase{"bottom-right, the right edge on the sheet's", {7, 10, 1, 1.8f}, Handle::BottomRight, {1000, 180},
                 {40, 0}, kCtrl, {7, 10, 1, 1.8f}},
        DragCase{"bottom-right down and out", {7, 10, 1, 1.8f}, Handle::BottomRight, {1000, 180}, {40, 60}, kCtrl,
                 {7, 10, 1, 1.8f}},
        DragCase{"bottom-right up to the edge", {6.5f, 9.5f, 1, 1.8f}, Handle::BottomRight, {950, 180}, {100, 0},
                 kCtrl, {6.5f, 10, 1, 1.8f + 0.8f / 6}},
        DragCase{"bottom-left away from the edge", {7, 10, 1, 1.8f}, Handle::BottomLeft, {700, 180}, {-60, 0}, kCtrl,
                 {6.4f, 10, 1, 1.96f}},
        DragCase{"top-left, the top edge on the sheet's", {1, 4, 0, 0.8f}, Handle::TopLeft, {100, 0}, {-40, 0}, kCtrl,
                 {1, 4, 0, 0.8f}},
        DragCase{"right with ctrl, the bottom edge on the sheet's", {1, 4, 9.2f, 10}, Handle::Right, {400, 960}, {40, 0},
                 kCtrl, {1, 4, 9.2f, 10}},
        // Without Ctrl only the edge that meets the sheet's edge stops.
        DragCase{"bottom-right without ctrl", {7, 10, 1, 1.8f}, Handle::BottomRight, {1000, 180}, {40, 40}, {},
                 {7, 10, 1, 2.2f}}));

// Each step is taken from the press, not from the step before, and a cancel gives back the places
// at the press.
TEST(GestureTest, EveryStepIsTakenFromThePress)
{
    const MetreRect start{0, 1, 0, 0.5f};
    const Gesture drag = Gesture::Resize(start, Handle::BottomRight, At100({99, 49}), {0, 10, 0, 10});
    ExpectRect(drag.At({107, 57}, 100.0f, {})[0], {0, 1.08f, 0, 0.58f}, "first step");
    ExpectRect(drag.At({111, 61}, 100.0f, {})[0], {0, 1.12f, 0, 0.62f}, "second step");
    ExpectRect(drag.At({99, 49}, 100.0f, {})[0], start, "back where it was pressed");
    EXPECT_EQ(drag.Starts(), std::vector<MetreRect>{start});
}

// A text 3 m wide at (1, 1), its right handle pressed at pixel 401 at 100 pixels per metre (4.01 m),
// dragged 50 pixels, zoomed to 200 and dragged on: the edge lies where the pointer is at the new
// zoom (pixel 501 of 200 per metre is 2.505 m, 301 pixels left of the press, snapped to 300), and
// a move through a zoom keeps the element's size.
TEST(GestureTest, AZoomDuringTheDragKeepsThePressInMetres)
{
    const MetreRect sheet{0, 10, 0, 10};
    const Gesture resize = Gesture::Resize({1, 4, 1, 1.8f}, Handle::Right, At100({401, 140}), sheet);
    EXPECT_NEAR(resize.At({451, 140}, 100.0f, {})[0].right, 4.48f, 1e-5f);
    const MetreRect zoomed = resize.At({501, 140}, 200.0f, {})[0];
    EXPECT_NEAR(zoomed.right, 2.5f, 1e-5f);
    EXPECT_EQ(zoomed.left, 1.0f);
    EXPECT_NEAR(resize.At({1000, 140}, 200.0f, {})[0].right, 4.98f, 1e-5f);

    const Gesture move = Gesture::Move({{1, 2, 1, 1.8f}}, At100({150, 140}), sheet);
    EXPECT_NEAR(move.At({350, 140}, 100.0f, {})[0].left, 3.0f, 1e-5f);
    const MetreRect moved = move.At({550, 140}, 150.0f, {})[0]; // 1.5 m is pixel 225 at 150: 324 pixels on
    EXPECT_NEAR(moved.left, 1.0f + 2.16f, 1e-5f);
    EXPECT_FLOAT_EQ(moved.Width(), 1.0f);
    EXPECT_FLOAT_EQ(moved.Height(), 0.8f);
}

// A rubber band pressed at pixel 40 of 400 pixels per metre (0.1 m) starts at 0.1 m at every zoom:
// pixel 10 at 100, 15 at 150, 20 at 199.8 (19.98); the pointer left of and above the corner makes
// the band from the pointer to the corner. A band moves and resizes nothing.
TEST(GestureTest, ARubberBandKeepsItsCornerInMetres)
{
    const Gesture band = Gesture::Band(rack::PixelsToMetres(PixelPoint{40, 40}, 400.0f));
    EXPECT_TRUE(band.IsBand());
    EXPECT_FALSE(band.IsMove());
    EXPECT_EQ(band.BandAt({300, 220}, 100.0f), (rack::PixelRect{10, 10, 300, 220}));
    EXPECT_EQ(band.BandAt({300, 220}, 150.0f), (rack::PixelRect{15, 15, 300, 220}));
    EXPECT_EQ(band.BandAt({300, 220}, 199.8f), (rack::PixelRect{20, 20, 300, 220}));
    EXPECT_EQ(band.BandAt({5, 2}, 100.0f), (rack::PixelRect{5, 2, 10, 10}));
    EXPECT_TRUE(band.At({300, 220}, 100.0f, {}).empty());
    EXPECT_TRUE(band.Starts().empty());
}

// Elements moved together stop where the first of them meets the sheet's edge, all by the same way.
TEST(GestureTest, AMoveOfSeveralStopsWhereTheirUnionMeetsTheEdge)
{
    const Gesture move = Gesture::Move({{1, 2, 1, 2}, {8.5f, 9.5f, 3, 4}}, At100({150, 150}), {0, 10, 0, 10});
    const std::vector<MetreRect> places = move.At({350, 150}, 100.0f, {});
    ASSERT_EQ(places.size(), 2u);
    ExpectRect(places[0], {1.5f, 2.5f, 1, 2}, "the first");
    ExpectRect(places[1], {9, 10, 3, 4}, "the second, on the edge");
    EXPECT_EQ(places[1].right, 10.0f);
}

// Random drags of random parts of random elements on sheets of several sizes, at the scales a user
// reaches, with every combination of keys: every place lies on the sheet, no smaller than the least
// size, in the written form; a move keeps each element's size; with Ctrl a corner keeps its
// proportions; an edge the part does not move stays where it was; and the press is never lost.
TEST(GestureTest, RandomDragsKeepWhatEveryDragKeeps)
{
    const int parts[] = {Handle::Inside, Handle::Left,    Handle::Right,      Handle::Top,        Handle::Bottom,
                         Handle::TopLeft, Handle::TopRight, Handle::BottomLeft, Handle::BottomRight, Handle::Centre};
    const float scales[] = {50.0f, 66.6f, 75.0f, 87.0f, 99.9f, 100.0f, 150.0f, 200.0f, 337.5f, 400.0f, 800.0f};
    const MetreRect sheets[] = {{0, 10, 0, 10}, {0, 10.5f, 0, 4.6f}, {0, 40, 0, 40}};
    for (unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        const auto uniform = [&random](float low, float high) {
            return std::uniform_real_distribution<float>(low, high)(random);
        };
        const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        for (int round = 0; round < 3000; ++round) {
            const MetreRect& sheet = sheets[pick(3)];
            const float w = uniform(0.01f, sheet.right / 2);
            const float h = uniform(0.01f, sheet.bottom / 2);
            const float left = uniform(0, sheet.right - w);
            const float top = uniform(0, sheet.bottom - h);
            const MetreRect start = rack::PlaceOn({left, left + w, top, top + h}, sheet);
            const int part = parts[pick(10)];
            const float pressScale = scales[pick(11)];
            const PixelPoint press{rack::MetresToPixels(uniform(start.left, start.right), pressScale),
                                   rack::MetresToPixels(uniform(start.top, start.bottom), pressScale)};
            const rack::MetrePoint pressed = rack::PixelsToMetres(press, pressScale);
            const Gesture drag = part == Handle::Inside ? Gesture::Move({start}, pressed, sheet)
                                                        : Gesture::Resize(start, part, pressed, sheet);
            for (int step = 0; step < 4; ++step) {
                const float scale = scales[pick(11)];
                const PixelPoint at{rack::MetresToPixels(uniform(-2, sheet.right + 2), scale),
                                    rack::MetresToPixels(uniform(-2, sheet.bottom + 2), scale)};
                const DragKeys keys{pick(2) == 1, pick(4) == 1, pick(2) == 1};
                const MetreRect r = drag.At(at, scale, keys).at(0);
                const std::string where = "seed " + std::to_string(seed) + " round " + std::to_string(round) +
                                          " part " + std::to_string(part);
                ASSERT_GE(r.left, sheet.left) << where;
                ASSERT_LE(r.right, sheet.right) << where;
                ASSERT_GE(r.top, sheet.top) << where;
                ASSERT_LE(r.bottom, sheet.bottom) << where;
                ASSERT_GE(r.Width(), rack::kMinElementSize * 0.999f) << where;
                ASSERT_GE(r.Height(), rack::kMinElementSize * 0.999f) << where;
                ASSERT_EQ(rack::AsWritten(r), r) << where;
                const float ulps = 4e-7f * sheet.right;
                if (part == Handle::Inside) {
                    ASSERT_NEAR(r.Width(), start.Width(), ulps) << where;
                    ASSERT_NEAR(r.Height(), start.Height(), ulps) << where;
                }
                const bool corner = part == Handle::TopLeft || part == Handle::TopRight || part == Handle::BottomLeft ||
                                    part == Handle::BottomRight;
                if (corner && keys.ctrl && !keys.shift) {
                    ASSERT_NEAR(r.Width() * start.Height(), r.Height() * start.Width(), 1e-3f * sheet.right) << where;
                }
                if (!keys.ctrl && !keys.shift && part != Handle::Inside && part != Handle::Centre) {
                    if (!(part & (Handle::Left | Handle::Right))) {
                        ASSERT_EQ(r.left, start.left) << where;
                        ASSERT_NEAR(r.right, start.right, ulps) << where;
                    }
                    if (!(part & (Handle::Top | Handle::Bottom))) {
                        ASSERT_EQ(r.top, start.top) << where;
                        ASSERT_NEAR(r.bottom, start.bottom, ulps) << where;
                    }
                    if (!(part & Handle::Left)) {
                        ASSERT_EQ(r.left, start.left) << where;
                    }
                    if (!(part & Handle::Top)) {
                        ASSERT_EQ(r.top, start.top) << where;
                    }
                }
            }
            ASSERT_EQ(drag.Starts(), std::vector<MetreRect>{start});
        }
    }
}

} // namespace
