/*
 * Finds the part of a frame under a point and picks its cursor. HitTest rules out points beyond
 * the margin, then tries centre, corners and edge middles in that order; its code is what
 * CursorFor takes.
 */
#include "rack/HandleGeometry.h"

namespace rack {

namespace {

// Rounds down for negative sums too: -3 gives -2, where plain division gives -1. The middle thus
// shifts evenly as a rectangle crosses zero.
int FloorHalf(int sum) { return sum >= 0 ? sum / 2 : -((-sum + 1) / 2); }

bool Near(int v, int w, int t) { return w - t <= v && v < w + t; }

} // namespace

int HitTest(const PixelRect& r, PixelPoint p, int handleSize, bool handles)
{
    // At handle size 3 this is 5, so a handle zone is 10 pixels wide and the frame reaches 5
    // pixels beyond the rectangle.
    const int t = handleSize + 2;
    if (p.x < r.left - t || p.x >= r.right + t || p.y < r.top - t || p.y >= r.bottom + t)
        return Handle::Outside;
    if (!handles)
        return Handle::Inside;
    const int cx = FloorHalf(r.left + r.right);
    const int cy = FloorHalf(r.top + r.bottom);
    // Zones overlap on a small rectangle and the first match wins: at 8 x 8 from the origin with t
    // = 5, (4, 4) is also in the corner zones but gives Centre.
    if (Near(p.x, cx, t) && Near(p.y, cy, t))
        return Handle::Centre;
    if (Near(p.x, r.left, t) && Near(p.y, r.top, t))
        return Handle::TopLeft;
    if (Near(p.x, r.right, t) && Near(p.y, r.bottom, t))
        return Handle::BottomRight;
    if (Near(p.x, r.right, t) && Near(p.y, r.top, t))
        return Handle::TopRight;
    if (Near(p.x, r.left, t) && Near(p.y, r.bottom, t))
        return Handle::BottomLeft;
    if (Near(p.x, r.left, t) && Near(p.y, cy, t))
        return Handle::Left;
    if (Near(p.x, r.right, t) && Near(p.y, cy, t))
        return Handle::Right;
    if (Near(p.x, cx, t) && Near(p.y, r.bottom, t))
        return Handle::Bottom;
    if (Near(p.x, cx, t) && Near(p.y, r.top, t))
        return Handle::Top;
    // The border between handles counts as inside.
    return Handle::Inside;
}

FrameCursor CursorFor(int code, bool leftHeld)
{
    switch (code) {
    case Handle::Centre:
        return FrameCursor::Centre;
    case Handle::Left:
    case Handle::Right:
        return FrameCursor::LeftRight;
    case Handle::Top:
    case Handle::Bottom:
        return FrameCursor::TopBottom;
    case Handle::TopLeft:
    case Handle::BottomRight:
        return FrameCursor::Diagonal;
    case Handle::TopRight:
    case Handle::BottomLeft:
        return FrameCursor::AntiDiagonal;
    case Handle::Inside:
        return leftHeld ? FrameCursor::Move : FrameCursor::Restore;
    default:
        return FrameCursor::Restore;
    }
}

} // namespace rack
