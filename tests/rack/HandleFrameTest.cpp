// The handle frame's hit zones, cursors, snapped and proportional drags, and the mouse
// sequence that moves, resizes and cancels.

#include "rack/HandleFrameState.h"
#include "rack/HandleGeometry.h"

#include <gtest/gtest.h>

namespace {

using rack::DragKeys;
using rack::FrameCursor;
using rack::PixelPoint;
using rack::PixelRect;
namespace Handle = rack::Handle;

const PixelRect kRect{100, 100, 200, 150}; // centre (150, 125)

struct HitCase {
    PixelPoint point;
    bool handles;
    int code;
};

class HandleFrameHitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(HandleFrameHitTest, FindsThePartUnderThePoint)
{
    const HitCase& c = GetParam();
    EXPECT_EQ(rack::HitTest(kRect, c.point, 3, c.handles), c.code) << c.point.x << "," << c.point.y;
}

INSTANTIATE_TEST_SUITE_P(
    Zones, HandleFrameHitTest,
    ::testing::Values(HitCase{{95, 125}, true, Handle::Left},  // 5 pixels left of the left edge
                      HitCase{{94, 125}, true, Handle::Outside}, // 6 pixels left
                      HitCase{{204, 125}, true, Handle::Right}, HitCase{{205, 125}, true, Handle::Outside},
                      HitCase{{150, 125}, true, Handle::Centre}, HitCase{{100, 100}, true, Handle::TopLeft},
                      HitCase{{199, 149}, true, Handle::BottomRight}, HitCase{{200, 100}, true, Handle::TopRight},
                      HitCase{{100, 150}, true, Handle::BottomLeft}, HitCase{{150, 100}, true, Handle::Top},
                      HitCase{{150, 150}, true, Handle::Bottom}, HitCase{{120, 110}, true, Handle::Inside},
                      HitCase{{100, 100}, false, Handle::Inside}, // handles off: a corner moves
                      HitCase{{90, 90}, false, Handle::Outside}));

TEST(HandleFrameTest, EachPartShowsItsCursor)
{
    EXPECT_EQ(rack::CursorFor(Handle::Centre, false), FrameCursor::Centre);
    EXPECT_EQ(rack::CursorFor(Handle::Left, false), FrameCursor::LeftRight);
    EXPECT_EQ(rack::CursorFor(Handle::Bottom, false), FrameCursor::TopBottom);
    EXPECT_EQ(rack::CursorFor(Handle::TopLeft, false), FrameCursor::Diagonal);
    EXPECT_EQ(rack::CursorFor(Handle::BottomRight, false), FrameCursor::Diagonal);
    EXPECT_EQ(rack::CursorFor(Handle::TopRight, false), FrameCursor::AntiDiagonal);
    EXPECT_EQ(rack::CursorFor(Handle::Inside, true), FrameCursor::Move);
    EXPECT_EQ(rack::CursorFor(Handle::Inside, false), FrameCursor::Restore);
    EXPECT_EQ(rack::CursorFor(Handle::Outside, true), FrameCursor::Restore);
}

struct DragCase {
    const char* what;
    PixelRect start;
    int code;
    int dx, dy;
    DragKeys keys;
    PixelRect expected;
};

class HandleFrameDragTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(HandleFrameDragTest, ChangesTheRectangle)
{
    const DragCase& c = GetParam();
    EXPECT_EQ(rack::Normalised(rack::ApplyDrag(c.start, c.dx, c.dy, c.keys, c.code)), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Drags, HandleFrameDragTest,
    ::testing::Values(
        DragCase{"right edge snaps to 4", {0, 0, 100, 50}, Handle::Right, 7, 0, {}, {0, 0, 104, 50}},
        DragCase{"alt does not snap", {0, 0, 100, 50}, Handle::Right, 7, 0, {false, false, true}, {0, 0, 107, 50}},
        DragCase{"negative deltas snap toward zero", {0, 0, 100, 50}, Handle::Inside, -7, -3, {}, {-4, 0, 96, 50}},
        DragCase{"ctrl keeps the proportions", {0, 0, 100, 50}, Handle::BottomRight, 20, 0, {true, false, false},
                 {0, 0, 120, 60}},
        DragCase{"ctrl on an edge moves its neighbour", {0, 0, 100, 50}, Handle::Right, 20, 0, {true, false, false},
                 {0, 0, 120, 60}},
        DragCase{"ctrl on a flat rectangle", {0, 0, 100, 0}, Handle::Top, 0, 8, {true, false, false}, {0, 0, 100, 8}},
        DragCase{"shift mirrors the edge", {0, 0, 100, 50}, Handle::Right, 8, 0, {false, true, false}, {-8, 0, 108, 50}},
        DragCase{"centre grows on every side", {100, 100, 200, 150}, Handle::Centre, 8, 4, {}, {92, 96, 208, 154}},
        DragCase{"left past right is normalised", {0, 0, 100, 50}, Handle::Left, 120, 0, {}, {100, 0, 120, 50}},
        DragCase{"outside changes nothing", {0, 0, 100, 50}, Handle::Outside, 40, 40, {}, {0, 0, 100, 50}}));

TEST(HandleFrameTest, DragsFromWhereThePressWas)
{
    rack::HandleFrameState frame;
    frame.SetRect(PixelRect{0, 0, 100, 50});
    frame.SetHandles(true);
    auto step = frame.Press({99, 49}, true);
    EXPECT_EQ(frame.Code(), Handle::BottomRight);
    EXPECT_EQ(step.cursor, FrameCursor::Diagonal);
    EXPECT_FALSE(step.pressOutside);
    step = frame.Move({107, 57}, true, {});
    EXPECT_TRUE(step.changed);
    EXPECT_EQ(frame.Rect(), (PixelRect{0, 0, 108, 58}));
    step = frame.Move({111, 61}, true, {});
    EXPECT_EQ(frame.Rect(), (PixelRect{0, 0, 112, 62})); // from the press, not from the last move
    step = frame.Release();
    EXPECT_EQ(step.cursor, FrameCursor::Restore);
    EXPECT_EQ(frame.Code(), Handle::Outside);
}

TEST(HandleFrameTest, ARightPressDuringADragPutsTheRectangleBack)
{
    rack::HandleFrameState frame;
    frame.SetRect(PixelRect{0, 0, 100, 50});
    frame.Press({50, 25}, true);
    frame.Move({90, 25}, true, {});
    EXPECT_EQ(frame.Rect(), (PixelRect{40, 0, 140, 50}));
    const auto step = frame.RightPress();
    EXPECT_TRUE(step.changed);
    EXPECT_EQ(frame.Rect(), (PixelRect{0, 0, 100, 50}));
}

// A frame with limits (a sheet 0 .. 400 x 0 .. 300, at least 3 pixels each way) around (20, 20) to
// (120, 70): a handle dragged past the sheet's edge stops there and the opposite edge stays; an
// edge dragged onto or past its opposite one stops the least size from it; a move is left whole to
// its owner, which clips it.
struct LimitCase {
    const char* what;
    PixelPoint press;
    int dx, dy;
    DragKeys keys;
    PixelRect expected;
};

class HandleFrameLimitTest : public ::testing::TestWithParam<LimitCase> {};

TEST_P(HandleFrameLimitTest, AHandleStopsAtTheBoundsAndTheLeastSize)
{
    const LimitCase& c = GetParam();
    rack::HandleFrameState frame;
    frame.SetRect(PixelRect{20, 20, 120, 70});
    frame.SetHandles(true);
    frame.SetLimits(rack::DragLimits{{0, 0, 400, 300}, 3, 3});
    EXPECT_TRUE(frame.Press(c.press, true).dragStarted);
    // Every step from the press: halfway there, then there.
    frame.Move({c.press.x + c.dx / 2, c.press.y + c.dy / 2}, true, c.keys);
    EXPECT_TRUE(frame.Move({c.press.x + c.dx, c.press.y + c.dy}, true, c.keys).changed);
    EXPECT_EQ(frame.Rect(), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Limits, HandleFrameLimitTest,
    ::testing::Values(LimitCase{"left", {20, 45}, -40, 0, {}, {0, 20, 120, 70}},
                      LimitCase{"top", {70, 20}, 0, -40, {}, {20, 0, 120, 70}},
                      LimitCase{"top-left", {20, 20}, -40, -40, {}, {0, 0, 120, 70}},
                      LimitCase{"top-right", {120, 20}, 400, -40, {}, {20, 0, 400, 70}},
                      LimitCase{"right", {120, 45}, 400, 0, {}, {20, 20, 400, 70}},
                      LimitCase{"bottom", {70, 70}, 0, 400, {}, {20, 20, 120, 300}},
                      LimitCase{"bottom-left", {20, 70}, -40, 400, {}, {0, 20, 120, 300}},
                      LimitCase{"bottom-right", {120, 70}, 400, 400, {}, {20, 20, 400, 300}},
                      LimitCase{"right onto the left edge", {120, 45}, -100, 0, {}, {20, 20, 23, 70}},
                      LimitCase{"right past the left edge", {120, 45}, -200, 0, {}, {20, 20, 23, 70}},
                      LimitCase{"left past the right edge", {20, 45}, 160, 0, {}, {117, 20, 120, 70}},
                      LimitCase{"bottom past the top edge", {70, 70}, 0, -80, {}, {20, 20, 120, 23}},
                      LimitCase{"centre past its own middle", {70, 45}, -60, -28, {}, {68, 43, 71, 46}},
                      LimitCase{"centre past the sheet", {70, 45}, 40, 40, {}, {0, 0, 160, 110}},
                      LimitCase{"shift past the sheet", {120, 45}, 40, 0, {false, true, false}, {0, 20, 160, 70}},
                      LimitCase{"a move is the owner's", {50, 45}, -40, 0, {}, {-20, 20, 80, 70}}));

TEST(HandleFrameTest, APressOutsideIsReportedAndAMoveWithoutPressStartsTheDrag)
{
    rack::HandleFrameState frame;
    frame.SetRect(PixelRect{0, 0, 100, 50});
    EXPECT_TRUE(frame.Press({300, 300}, true).pressOutside);
    frame.Release();
    // The element under the frame was pressed: the frame sees moves only.
    EXPECT_FALSE(frame.Move({10, 10}, true, {}).changed);
    EXPECT_TRUE(frame.Move({22, 10}, true, {}).changed);
    EXPECT_EQ(frame.Rect(), (PixelRect{12, 0, 112, 50}));
    rack::HandleFrameState none;
    EXPECT_EQ(none.HitTest({0, 0}), Handle::Outside);
}

} // namespace
