/*
 * Does the arithmetic on metre rectangles and converts points and rectangles between metres and
 * pixels. The rectangle conversions work edge by edge through the two scalar functions or the same
 * formula, so rounding and limits are decided in one place. The scale is passed in as an argument;
 * the stored one is reached through its getter and setter.
 */
#include "rack/Geometry.h"

#include <cmath>
#include <limits>

namespace rack {

namespace {
float g_pixelsPerMetre = 100.0f;
} // namespace

float PixelsPerMetre() { return g_pixelsPerMetre; }

void SetPixelsPerMetre(float scale) { g_pixelsPerMetre = scale; }

void MetreRect::SetHorz(float x, float cx)
{
    // The new width is set from the old left edge, then both edges shift. From left 1, x 2 and cx
    // 3 give right 4, then 3 and 6. A cx of 0 or less keeps the width.
    if (cx > 0)
        right = left + cx;
    left += x;
    right += x;
}

void MetreRect::SetVert(float y, float cy)
{
    if (cy > 0)
        bottom = top + cy;
    top += y;
    bottom += y;
}

void MetreRect::MoveTo(float x, float y)
{
    // The far edges come first because they need the old left and top: 1 .. 3 moved to 5 becomes 5
    // .. 7.
    right = right - left + x;
    bottom = bottom - top + y;
    left = x;
    top = y;
}

void MetreRect::SetSize(float cx, float cy)
{
    right = left + cx;
    bottom = top + cy;
}

bool Overlaps(const MetreRect& a, const MetreRect& b)
{
    // Strict comparisons, so rectangles that merely share an edge do not overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

MetreRect Union(const MetreRect& a, const MetreRect& b)
{
    return {std::min(a.left, b.left), std::max(a.right, b.right), std::min(a.top, b.top), std::max(a.bottom, b.bottom)};
}

int MetresToPixels(double metres, float scale)
{
    // A quarter of the int range leaves room for the sums of edges and sizes made from it.
    constexpr double kHeld = std::numeric_limits<int>::max() / 4;
    // Under the default rounding mode halves go to the even number: 0.125 metres at scale 100 is
    // 12.5 and gives 12.
    const double pixels = std::nearbyint(metres * static_cast<double>(scale));
    // Tested before the clamp, which would let NaN through to a cast with no defined result.
    // Infinities are clamped.
    if (std::isnan(pixels))
        return 0;
    return static_cast<int>(std::clamp(pixels, -kHeld, kHeld));
}

float PixelsToMetres(int pixels, float scale)
{
    // Catches zero, negative and NaN scales before the division.
    if (!(scale > 0))
        return 0.0f;
    return static_cast<float>(static_cast<double>(pixels) / static_cast<double>(scale));
}

MetrePoint PixelsToMetres(PixelPoint pixels, float scale)
{
    return {PixelsToMetres(pixels.x, scale), PixelsToMetres(pixels.y, scale)};
}

PixelPoint MetresToPixels(MetrePoint metres, float scale)
{
    return {MetresToPixels(metres.x, scale), MetresToPixels(metres.y, scale)};
}

PixelRect PlaceRect(const MetreRect& rect, float scale)
{
    // Edges are rounded, not sizes, so neighbours sharing a metre edge share a pixel edge. Mind
    // the order too: pixel rectangles list left, top, right, bottom, metre ones left, right, top,
    // bottom.
    return {MetresToPixels(rect.left, scale), MetresToPixels(rect.top, scale), MetresToPixels(rect.right, scale),
            MetresToPixels(rect.bottom, scale)};
}

MetreRect ToMetreRect(const PixelRect& rect, float scale)
{
    return {PixelsToMetres(rect.left, scale), PixelsToMetres(rect.right, scale), PixelsToMetres(rect.top, scale),
            PixelsToMetres(rect.bottom, scale)};
}

PixelRect EmbeddedRect(const MetreRect& rect, float zoom) { return PlaceRect(rect, zoom); }

PixelRect MetreRectToPixels(const MetreRectD& rect, float scale)
{
    return {MetresToPixels(rect.left, scale), MetresToPixels(rect.top, scale), MetresToPixels(rect.right, scale),
            MetresToPixels(rect.bottom, scale)};
}

MetreRectD PixelRectToMetres(const PixelRect& rect, float scale)
{
    const auto metres = [scale](int pixels) { return scale > 0 ? pixels / static_cast<double>(scale) : 0.0; };
    return {metres(rect.left), metres(rect.right), metres(rect.top), metres(rect.bottom)};
}

PixelPoint MetrePointToPixels(double x, double y, float scale) { return {MetresToPixels(x, scale), MetresToPixels(y, scale)}; }

} // namespace rack
