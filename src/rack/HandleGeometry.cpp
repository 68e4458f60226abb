#include "rack/HandleGeometry.h"

#include <utility>

namespace rack {

namespace {

int FloorHalf(int sum) { return sum >= 0 ? sum / 2 : -((-sum + 1) / 2); }

bool Near(int v, int w, int t) { return w - t <= v && v < w + t; }

// h * d / w in double, truncated; 0 for an empty side.
int Proportion(int h, int d, int w)
{
    if (w == 0)
        return 0;
    return static_cast<int>(static_cast<double>(h) * d / w);
}

} // namespace

int HitTest(const PixelRect& r, PixelPoint p, int handleSize, bool handles)
{
    const int t = handleSize + 2;
    if (p.x < r.left - t || p.x >= r.right + t || p.y < r.top - t || p.y >= r.bottom + t)
        return Handle::Outside;
    if (!handles)
        return Handle::Inside;
    const int cx = FloorHalf(r.left + r.right);
    const int cy = FloorHalf(r.top + r.bottom);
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
    return Handle::Inside;
}

PixelRect ApplyDrag(PixelRect r, int dx, int dy, DragKeys keys, int code, int gridX, int gridY)
{
    if (code == Handle::Outside)
        return r;
    if (!keys.alt) {
        if (gridX > 0)
            dx -= dx % gridX;
        if (gridY > 0)
            dy -= dy % gridY;
    }
    int bits = code == Handle::Centre ? (2 | 8 | 16 | 64) : code;
    if (keys.ctrl) {
        const int w = r.Width();
        const int h = r.Height();
        switch (code & 15) {
        case 1:
            bits |= 4;
            dy = Proportion(h, dx, w);
            break;
        case 2:
            bits |= 8;
            dy = Proportion(h, dx, w);
            break;
        case 4:
            bits |= 1;
            dx = Proportion(w, dy, h);
            break;
        case 8:
            bits |= 2;
            dx = Proportion(w, dy, h);
            break;
        case 5:
        case 10:
            dy = Proportion(h, dx, w);
            break;
        case 6:
        case 9:
            dy = -Proportion(h, dx, w);
            break;
        default:
            break;
        }
    }
    int left = r.left, right = r.right, top = r.top, bottom = r.bottom;
    if (bits & 1)
        left += dx;
    if (bits & 2)
        right += dx;
    if (bits & 4)
        top += dy;
    if (bits & 8)
        bottom += dy;
    if (bits & 16)
        left -= dx;
    if (bits & 32)
        right -= dx;
    if (bits & 64)
        top -= dy;
    if (bits & 128)
        bottom -= dy;
    if (keys.shift) {
        if (bits & 1)
            right -= dx;
        if (bits & 2)
            left -= dx;
        if (bits & 4)
            bottom -= dy;
        if (bits & 8)
            top -= dy;
    }
    return {left, top, right, bottom};
}

PixelRect Normalised(PixelRect r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

namespace {

// One axis of LimitedDrag: the edges low and high, resized from startLow and startHigh.
void LimitAxis(int startLow, int startHigh, int& low, int& high, int boundLow, int boundHigh, int least)
{
    const bool lowMoved = low != startLow;
    const bool highMoved = high != startHigh;
    const auto inBounds = [boundLow, boundHigh](int v) { return std::max(boundLow, std::min(v, boundHigh)); };
    if (lowMoved)
        low = inBounds(low);
    if (highMoved)
        high = inBounds(high);
    if (high - low >= least)
        return;
    if (lowMoved && highMoved) {
        low = FloorHalf(startLow + startHigh - least);
        high = low + least;
    } else if (highMoved) {
        high = low + least;
    } else if (lowMoved) {
        low = high - least;
    }
}

} // namespace

PixelRect LimitedDrag(const PixelRect& start, const PixelRect& dragged, const DragLimits& limits)
{
    PixelRect r = dragged;
    LimitAxis(start.left, start.right, r.left, r.right, limits.bounds.left, limits.bounds.right, limits.leastWidth);
    LimitAxis(start.top, start.bottom, r.top, r.bottom, limits.bounds.top, limits.bounds.bottom, limits.leastHeight);
    return r;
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
