#pragma once

// The rack designer's geometry: rectangles in metres (single precision, as elements hold them),
// pixel rectangles, the process-wide scale and the one pair of conversions between them. The metres
// are what the designer keeps; pixels are placed from them. A metre edge becomes the pixel nearest
// to edge x scale, a pixel the metres nearest to pixel / scale: so a pixel taken to metres comes
// back to the same pixel at every scale. Plain values and pure functions; the scale is read and
// written on the GUI thread only.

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

// A point in metres.
struct MetrePoint {
    float x = 0;
    float y = 0;
    friend bool operator==(const MetrePoint&, const MetrePoint&) = default;
};

// The one pair of conversions. Metres to the nearest pixel (halves to the even one); metres that
// are no number give pixel 0, and pixels beyond the int range are held at its quarter.
int MetresToPixels(double metres, float scale);
// Pixels to the nearest metres in single precision (pixels / scale); 0 at a scale that is none.
float PixelsToMetres(int pixels, float scale);
MetrePoint PixelsToMetres(PixelPoint pixels, float scale);
PixelPoint MetresToPixels(MetrePoint metres, float scale);
// The control rectangle of an element: every edge to its pixel.
PixelRect PlaceRect(const MetreRect& rect, float scale);
// Every edge back to metres.
MetreRect ToMetreRect(const PixelRect& rect, float scale);
// An embedded control, relative to its element, at the zoom.
PixelRect EmbeddedRect(const MetreRect& rect, float zoom);
// Drawing helpers in double-precision metres, through the same conversions.
PixelRect MetreRectToPixels(const MetreRectD& rect, float scale);
MetreRectD PixelRectToMetres(const PixelRect& rect, float scale);
PixelPoint MetrePointToPixels(double x, double y, float scale);

} // namespace rack
