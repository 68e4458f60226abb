// The handle frame's hit zones and cursors (a drag of a part is a Gesture: GestureTest).

#include "rack/HandleGeometry.h"

#include <gtest/gtest.h>

namespace {

using rack::FrameCursor;
using rack::PixelPoint;
using rack::PixelRect;
namespace Handle = rack::Handle;

// The order is left, top, right, bottom, and the right and bottom edges lie one past the last
// pixel inside.
const PixelRect kRect{100, 100, 200, 150}; // centre (150, 125)

struct HitCase {
    PixelPoint point;
    bool handles;
    int code;
};

// The test runs once for each case in the list below, and a failure prints the point that was
// tried.
class HandleFrameHitTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(HandleFrameHitTest, FindsThePartUnderThePoint)
{
    const HitCase& c = GetParam();
    EXPECT_EQ(rack::HitTest(kRect, c.point, 3, c.handles), c.code) << c.point.x << "," << c.point.y;
}

// The reach is the same on both sides: 95 is five pixels before the first column, 100, and 204 is
// five past the last, 199. One pixel further is outside. The parts at the corners and the middles
// of the edges win over the inside, and with the handles off those points count only as inside or
// outside.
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
    // Opposite corners share a cursor, since both resize along the same diagonal. The flag decides
    // between Move and Restore inside the frame; outside it gives Restore even when set.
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

} // namespace
