#include "rack/SheetPlace.h"

#include "rack/ElementData.h"

#include <algorithm>
#include <cmath>

namespace rack {

namespace {

// One axis of a rectangle: its near and far edge.
struct Span {
    float low;
    float high;
};

// The far edge as the reader builds it: the near edge plus the size. Once more gives the same
// edge; the loop only guards against a float that would not settle.
Span Written(float low, float high)
{
    for (int round = 0; round < 4; ++round) {
        const float again = low + (high - low);
        if (again == high)
            break;
        high = again;
    }
    return {low, high};
}

Span PlaceSpan(Span span, float areaLow, float areaHigh)
{
    const float room = areaHigh - areaLow;
    const float wanted = span.high - span.low;
    float size = wanted;
    if (!(size >= kMinElementSize))
        size = kMinElementSize;
    size = std::min(size, room);
    float start = std::isnan(span.low) ? areaLow : std::max(span.low, areaLow);
    Span placed = Written(start, start + size);
    if (placed.high <= areaHigh)
        return placed;
    // A span that lay within the area and only rounds past its edge keeps its near edge and gives
    // up the least float of its size; any other moves back onto the area keeping its size.
    const bool within = start == span.low && span.high <= areaHigh && size == wanted;
    if (!within) {
        start = std::max(areaLow, areaHigh - size);
        placed = Written(start, start + size);
    }
    for (int step = 0; step < 16 && placed.high > areaHigh; ++step) {
        if (start > areaLow && !within)
            start = std::nextafter(start, areaLow);
        else
            size = std::nextafter(size, 0.0f);
        placed = Written(start, start + size);
    }
    return placed;
}

float ClipAxis(float delta, float low, float high, float areaLow, float areaHigh)
{
    if (delta > 0)
        return std::min(delta, std::max(0.0f, areaHigh - high));
    if (delta < 0)
        return std::max(delta, std::min(0.0f, areaLow - low));
    return 0.0f;
}

// The near edge of one axis of rect shifted with bounds: on the edge of the area where the shift
// stopped there and rect's side lay on the union's (a union past the edge already stays where it is).
float ShiftedLow(float low, float high, float wanted, float shift, float boundsLow, float boundsHigh, float areaLow,
                 float areaHigh)
{
    if (wanted > shift && high == boundsHigh && boundsHigh <= areaHigh)
        return areaHigh - (high - low);
    if (wanted < shift && low == boundsLow && boundsLow >= areaLow)
        return areaLow;
    return low + shift;
}

} // namespace

MetreRect AsWritten(const MetreRect& rect)
{
    const Span x = Written(rect.left, rect.right);
    const Span y = Written(rect.top, rect.bottom);
    return {x.low, x.high, y.low, y.high};
}

MetreRect PlaceOn(const MetreRect& rect, const MetreRect& area)
{
    const Span x = PlaceSpan({rect.left, rect.right}, area.left, area.right);
    const Span y = PlaceSpan({rect.top, rect.bottom}, area.top, area.bottom);
    return {x.low, x.high, y.low, y.high};
}

MetreRect CutTo(const MetreRect& rect, const MetreRect& area)
{
    MetreRect cut = rect;
    cut.right = std::min(rect.right, area.right);
    cut.bottom = std::min(rect.bottom, area.bottom);
    return PlaceOn(cut, area);
}

MetrePoint ClipShift(const MetreRect& bounds, const MetreRect& area, MetrePoint shift)
{
    return {ClipAxis(shift.x, bounds.left, bounds.right, area.left, area.right),
            ClipAxis(shift.y, bounds.top, bounds.bottom, area.top, area.bottom)};
}

MetreRect ShiftedOn(const MetreRect& rect, MetrePoint wanted, const MetreRect& bounds, const MetreRect& area)
{
    const MetrePoint shift = ClipShift(bounds, area, wanted);
    MetreRect moved = rect;
    moved.MoveTo(ShiftedLow(rect.left, rect.right, wanted.x, shift.x, bounds.left, bounds.right, area.left, area.right),
                 ShiftedLow(rect.top, rect.bottom, wanted.y, shift.y, bounds.top, bounds.bottom, area.top, area.bottom));
    return PlaceOn(moved, area);
}

} // namespace rack
