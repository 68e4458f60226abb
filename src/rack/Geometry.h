#pragma once

// The rack designer's geometry: rectangles in metres (single precision, as elements hold them),
// pixel rectangles, the process-wide scale and the conversions between them. A metre edge becomes
// the pixel (int)(edge x scale), truncated toward zero; a pixel becomes pixel x (1 / scale).
// Plain values and pure functions; the scale is read and written on the GUI thread only.

#include <algorithm>

namespace rack {

// Pixels per metre of the sheet; 100 at start.
float PixelsPerMetre();
void SetPixelsPerMetre(float scale);

struct PixelPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// Left and top inclusive, right and bottom exclusive.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(PixelPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    // True when other lies entirely inside this rectangle.
    bool Contains(const PixelRect& other) const
    {
        return other.left >= left && other.right <= right && other.top >= top && other.bottom <= bottom;
    }
    PixelRect Inflated(int n) const { return {left - n, top - n, right + n, bottom + n}; }
    PixelRect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    PixelRect Union(const PixelRect& o) const
    {
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
    }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct MetreRect {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;

    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
    // With cx above 0 the width becomes cx; then both edges move by x.
    void SetHorz(float x, float cx);
    void SetVert(float y, float cy);
    // Moves the top-left corner to (x, y) keeping the size.
    void MoveTo(float x, float y);
    void SetSize(float cx, float cy);
    friend bool operator==(const MetreRect&, const MetreRect&) = default;
};

// Whether the two share more than an edge.
bool Overlaps(const MetreRect& a, const MetreRect& b);
// The smallest rectangle holding both.
MetreRect Union(const MetreRect& a, const MetreRect& b);

struct MetreRectD {
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
};

// (int)(metres x scale) in single precision.
int MetresToPixels(float metres, float scale);
// pixels x (1 / scale), the reciprocal computed in double and narrowed; 0 pixels give 0.
float PixelsToMetres(int pixels, float scale);
// The control rectangle of an element.
PixelRect PlaceRect(const MetreRect& rect, float scale);
// Every edge back to metres (a handle-frame resize).
MetreRect ToMetreRect(const PixelRect& rect, float scale);
// The metres of a pixel edge of an element on a sheet (or in a container) of the given metres: a
// pixel on an edge of the sheet as placed at the scale stands for that edge's metres, any other
// pixel for its own. The sheet's edge falls inside its pixel at most scales, so the pixel's own
// metres would leave an element dragged there short of the edge or past it.
float EdgeMetres(int pixel, float scale, float sheetStart, float sheetEnd);
// The metres of a rectangle resized from fromPixels (placed from fromMetres) to to, on sheet: an
// edge the resize left where it was keeps its metres, a moved one is taken back from its pixel
// (EdgeMetres). So a resize never changes what it did not move, at whatever zoom, and an edge
// dragged onto the sheet's edge lies on it.
MetreRect ResizedMetres(const PixelRect& fromPixels, const MetreRect& fromMetres, const PixelRect& to, float scale,
                        const MetreRect& sheet);
// The fewest whole pixels, at least 1, that make at least metres at the scale.
int LeastPixels(float metres, float scale);
// An embedded control: every edge (int)(edge x zoom).
PixelRect EmbeddedRect(const MetreRect& rect, float zoom);
// Drawing helpers: double-precision metres to pixels, pixels to metres through the
// single-precision reciprocal.
PixelRect MetreRectToPixels(const MetreRectD& rect, float scale);
MetreRectD PixelRectToMetres(const PixelRect& rect, float scale);
PixelPoint MetrePointToPixels(double x, double y, float scale);

} // namespace rack
