#include "rack/Geometry.h"

#include <cmath>

namespace rack {

namespace {
float g_pixelsPerMetre = 100.0f;
} // namespace

float PixelsPerMetre() { return g_pixelsPerMetre; }

void SetPixelsPerMetre(float scale) { g_pixelsPerMetre = scale; }

void MetreRect::SetHorz(float x, float cx)
{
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
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

MetreRect Union(const MetreRect& a, const MetreRect& b)
{
    return {std::min(a.left, b.left), std::max(a.right, b.right), std::min(a.top, b.top), std::max(a.bottom, b.bottom)};
}

int MetresToPixels(float metres, float scale) { return static_cast<int>(metres * scale); }

float PixelsToMetres(int pixels, float scale)
{
    if (pixels == 0)
        return 0.0f;
    const float reciprocal = static_cast<float>(1.0 / scale);
    return static_cast<float>(pixels) * reciprocal;
}

PixelRect PlaceRect(const MetreRect& rect, float scale)
{
    return {MetresToPixels(rect.left, scale), MetresToPixels(rect.top, scale), MetresToPixels(rect.right, scale),
            MetresToPixels(rect.bottom, scale)};
}

MetreRect ToMetreRect(const PixelRect& rect, float scale)
{
    return {PixelsToMetres(rect.left, scale), PixelsToMetres(rect.right, scale), PixelsToMetres(rect.top, scale),
            PixelsToMetres(rect.bottom, scale)};
}

float EdgeMetres(int pixel, float scale, float sheetStart, float sheetEnd)
{
    if (pixel == MetresToPixels(sheetEnd, scale))
        return sheetEnd;
    if (pixel == MetresToPixels(sheetStart, scale))
        return sheetStart;
    return PixelsToMetres(pixel, scale);
}

MetreRect ResizedMetres(const PixelRect& fromPixels, const MetreRect& fromMetres, const PixelRect& to, float scale,
                        const MetreRect& sheet)
{
    const auto edge = [scale](int from, float metres, int now, float start, float end) {
        return now == from ? metres : EdgeMetres(now, scale, start, end);
    };
    return {edge(fromPixels.left, fromMetres.left, to.left, sheet.left, sheet.right),
            edge(fromPixels.right, fromMetres.right, to.right, sheet.left, sheet.right),
            edge(fromPixels.top, fromMetres.top, to.top, sheet.top, sheet.bottom),
            edge(fromPixels.bottom, fromMetres.bottom, to.bottom, sheet.top, sheet.bottom)};
}

int LeastPixels(float metres, float scale)
{
    if (!(scale > 0) || !(metres > 0))
        return 1;
    int pixels = std::max(1, static_cast<int>(std::ceil(static_cast<double>(metres) * scale)) - 1);
    while (PixelsToMetres(pixels, scale) < metres)
        ++pixels;
    return pixels;
}

PixelRect EmbeddedRect(const MetreRect& rect, float zoom)
{
    return {static_cast<int>(rect.left * zoom), static_cast<int>(rect.top * zoom), static_cast<int>(rect.right * zoom),
            static_cast<int>(rect.bottom * zoom)};
}

PixelRect MetreRectToPixels(const MetreRectD& rect, float scale)
{
    const double s = scale;
    return {static_cast<int>(rect.left * s), static_cast<int>(rect.top * s), static_cast<int>(rect.right * s),
            static_cast<int>(rect.bottom * s)};
}

MetreRectD PixelRectToMetres(const PixelRect& rect, float scale)
{
    const float r = 1.0f / scale;
    return {static_cast<float>(rect.left) * r, static_cast<float>(rect.right) * r, static_cast<float>(rect.top) * r,
            static_cast<float>(rect.bottom) * r};
}

PixelPoint MetrePointToPixels(double x, double y, float scale)
{
    return {static_cast<int>(x * scale), static_cast<int>(y * scale)};
}

} // namespace rack
