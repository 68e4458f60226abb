#include "rack/Gesture.h"

#include "rack/ElementData.h"
#include "rack/SheetPlace.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace rack {

namespace {

// The bits of the edges a part moves: 1 left, 2 right, 4 top, 8 bottom with the pointer; 16, 32,
// 64, 128 the same edges the other way (the centre handle).
int EdgeBits(int handle) { return handle == Handle::Centre ? (2 | 8 | 16 | 64) : handle; }

// h * d / w; 0 for an empty side.
float Proportion(float h, float d, float w) { return w == 0 ? 0.0f : static_cast<float>(double(h) * d / w); }

// How far each edge moves per metre of the pointer's way (left and right by x, top and bottom by y).
struct EdgeMoves {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};

EdgeMoves MovesOf(int bits, bool shift)
{
    const auto on = [bits](int bit) { return (bits & bit) ? 1.0f : 0.0f; };
    EdgeMoves m{on(1) - on(16), on(2) - on(32), on(4) - on(64), on(8) - on(128)};
    if (shift) {
        m.right -= on(1);
        m.left -= on(2);
        m.bottom -= on(4);
        m.top -= on(8);
    }
    return m;
}

// Ctrl keeps the start's proportions: the way along one axis follows from the other, and an edge
// handle takes its neighbour along.
void KeepProportions(int handle, float w, float h, int& bits, float& dx, float& dy)
{
    switch (handle & 15) {
    case 1:
    case 2:
        bits |= (handle & 15) == 1 ? 4 : 8;
        dy = Proportion(h, dx, w);
        break;
    case 4:
    case 8:
        bits |= (handle & 15) == 4 ? 1 : 2;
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

// The share f of the way (0 .. 1) at which value + f * move stays within low .. high; a value
// past a bound already goes no further past it.
float ShareWithin(float value, float move, float low, float high)
{
    if (move > 0 && value + move > high)
        return std::max(0.0f, (high - value) / move);
    if (move < 0 && value + move < low)
        return std::max(0.0f, (low - value) / move);
    return 1.0f;
}

// The share of the way at which a size growing by move stays at least least.
float ShareAtLeast(float size, float move, float least)
{
    if (move < 0 && size + move < least)
        return std::max(0.0f, (size - least) / -move);
    return 1.0f;
}

// One axis without Ctrl: each moved edge stops on the area's edge, then the size stops at its least
// (both edges moved: around the start's middle; one moved: that far from the other).
void LimitAxis(float startLow, float startHigh, float& low, float& high, bool lowMoved, bool highMoved, float areaLow,
               float areaHigh)
{
    if (lowMoved)
        low = std::clamp(low, areaLow, areaHigh);
    if (highMoved)
        high = std::clamp(high, areaLow, areaHigh);
    if (high - low >= kMinElementSize)
        return;
    if (lowMoved && highMoved) {
        low = (startLow + startHigh - kMinElementSize) / 2;
        high = low + kMinElementSize;
    } else if (highMoved) {
        high = low + kMinElementSize;
    } else if (lowMoved) {
        low = high - kMinElementSize;
    }
}

} // namespace

Gesture::Gesture(Kind kind, std::vector<MetreRect> starts, int handle, MetrePoint press, const MetreRect& area)
    : kind_(kind), starts_(std::move(starts)), handle_(handle), press_(press), area_(area)
{
}

Gesture Gesture::Move(std::vector<MetreRect> starts, MetrePoint press, const MetreRect& area)
{
    return Gesture(Kind::Move, std::move(starts), Handle::Inside, press, area);
}

Gesture Gesture::Resize(const MetreRect& start, int handle, MetrePoint press, const MetreRect& area)
{
    return Gesture(Kind::Resize, {start}, handle, press, area);
}

Gesture Gesture::Band(MetrePoint press) { return Gesture(Kind::Band, {}, Handle::Outside, press, {}); }

PixelRect Gesture::BandAt(PixelPoint at, float scale) const
{
    const PixelPoint from = MetresToPixels(press_, scale);
    return {std::min(from.x, at.x), std::min(from.y, at.y), std::max(from.x, at.x), std::max(from.y, at.y)};
}

MetrePoint Gesture::Way(PixelPoint at, float scale, bool alt) const
{
    const PixelPoint from = MetresToPixels(press_, scale);
    int dx = at.x - from.x;
    int dy = at.y - from.y;
    if (!alt) {
        dx -= dx % kDefaultGrid;
        dy -= dy % kDefaultGrid;
    }
    return PixelsToMetres(PixelPoint{dx, dy}, scale);
}

std::vector<MetreRect> Gesture::At(PixelPoint at, float scale, DragKeys keys) const
{
    if (IsBand())
        return {};
    const MetrePoint way = Way(at, scale, keys.alt);
    if (!IsMove())
        return {Resized(way, keys)};
    if (starts_.empty())
        return {};
    MetreRect bounds = starts_.front();
    for (const MetreRect& start : starts_)
        bounds = Union(bounds, start);
    std::vector<MetreRect> places;
    for (const MetreRect& start : starts_)
        places.push_back(ShiftedOn(start, way, bounds, area_));
    return places;
}

MetreRect Gesture::Resized(MetrePoint way, DragKeys keys) const
{
    const MetreRect& start = starts_.front();
    int bits = EdgeBits(handle_);
    float dx = way.x;
    float dy = way.y;
    if (keys.ctrl)
        KeepProportions(handle_, start.Width(), start.Height(), bits, dx, dy);
    const EdgeMoves m = MovesOf(bits, keys.shift);
    float share = 1.0f;
    if (keys.ctrl) {
        // The whole way stops where its first edge meets the area's edge or the size its least.
        for (const auto& [value, move, low, high] :
             {std::tuple{start.left, m.left * dx, area_.left, area_.right},
              std::tuple{start.right, m.right * dx, area_.left, area_.right},
              std::tuple{start.top, m.top * dy, area_.top, area_.bottom},
              std::tuple{start.bottom, m.bottom * dy, area_.top, area_.bottom}})
            share = std::min(share, ShareWithin(value, move, low, high));
        share = std::min(share, ShareAtLeast(start.Width(), (m.right - m.left) * dx, kMinElementSize));
        share = std::min(share, ShareAtLeast(start.Height(), (m.bottom - m.top) * dy, kMinElementSize));
    }
    MetreRect r{start.left + m.left * share * dx, start.right + m.right * share * dx, start.top + m.top * share * dy,
                start.bottom + m.bottom * share * dy};
    const auto moved = [](float coefficient, float delta) { return coefficient != 0 && delta != 0; };
    LimitAxis(start.left, start.right, r.left, r.right, moved(m.left, dx), moved(m.right, dx), area_.left, area_.right);
    LimitAxis(start.top, start.bottom, r.top, r.bottom, moved(m.top, dy), moved(m.bottom, dy), area_.top, area_.bottom);
    return PlaceOn(r, area_);
}

} // namespace rack
