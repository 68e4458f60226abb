#include "rack/CanvasGeometry.h"

#include <algorithm>
#include <cmath>

namespace rack {

std::optional<PixelPoint> ClipMove(const PixelRect& u, const PixelRect& v, int dx, int dy)
{
    const PixelRect moved = u.Offset(dx, dy);
    if (!v.Contains(moved)) {
        // Bounds already reaching past an edge move no further that way, and never back.
        if (dx > 0)
            dx = std::min(dx, std::max(0, v.right - u.right));
        else if (dx < 0)
            dx = std::max(dx, std::min(0, v.left - u.left));
        if (dy > 0)
            dy = std::min(dy, std::max(0, v.bottom - u.bottom));
        else if (dy < 0)
            dy = std::max(dy, std::min(0, v.top - u.top));
        if (dx == 0 && dy == 0)
            return std::nullopt;
    }
    return PixelPoint{dx, dy};
}

namespace {

// The shift along one axis: the side the move leads with lands on the sheet's edge, or the
// pixels' metres.
float AxisShift(int delta, int start, int end, float startMetres, float endMetres, float sheetStart, float sheetEnd,
                float scale)
{
    if (delta == 0)
        return 0.0f;
    const int landing = delta > 0 ? end + delta : start + delta;
    const float side = delta > 0 ? endMetres : startMetres;
    const float edge = delta > 0 ? sheetEnd : sheetStart;
    if (landing == MetresToPixels(edge, scale))
        return edge - side;
    return PixelsToMetres(delta, scale);
}

} // namespace

MetreShift MoveMetres(const PixelRect& bounds, const MetreRect& metres, PixelPoint delta, const MetreRect& sheet,
                      float scale)
{
    return {AxisShift(delta.x, bounds.left, bounds.right, metres.left, metres.right, sheet.left, sheet.right, scale),
            AxisShift(delta.y, bounds.top, bounds.bottom, metres.top, metres.bottom, sheet.top, sheet.bottom, scale)};
}

std::optional<PixelRect> BoundingRect(const std::vector<PixelRect>& rects)
{
    if (rects.empty())
        return std::nullopt;
    PixelRect out = rects.front();
    for (const PixelRect& r : rects)
        out = out.Union(r);
    return out;
}

int ZOrderTarget(int i, int delta, int n)
{
    if (n <= 0)
        return i;
    const long long target = static_cast<long long>(i) + delta;
    return static_cast<int>(std::clamp<long long>(target, 0, n - 1));
}

float MinimumZoom(int viewWidth, int viewHeight, double sheetWidth, double sheetHeight)
{
    if (viewWidth <= 0 || viewHeight <= 0 || sheetWidth <= 0 || sheetHeight <= 0)
        return 1.0f;
    const double fit = std::min(viewWidth / sheetWidth, viewHeight / sheetHeight);
    return static_cast<float>(std::max(1.0, fit) * 0.01);
}

float ZoomScale(float factor, float minimumZoom) { return 100.0f * std::max(minimumZoom, factor); }

float WheelScale(float running, int delta, float minimumZoom)
{
    running *= delta > 0 ? 1.5f : 0.666f;
    running = std::clamp(running, 50.0f, 800.0f);
    return std::max(running, 100.0f * minimumZoom);
}

GridLines SheetGrid(double width, double height, float pitchX, float pitchY, float zoom)
{
    GridLines grid;
    const double z = zoom;
    grid.columnEnd = static_cast<int>(z * height);
    grid.rowEnd = static_cast<int>(z * std::trunc(width));
    // A pitch of zero or less would never end: such a grid has its first line only.
    for (double x = 0; x < width; x += pitchX) {
        grid.columns.push_back(static_cast<int>(z * x));
        if (pitchX <= 0)
            break;
    }
    for (double y = 0; y < height; y += pitchY) {
        grid.rows.push_back(static_cast<int>(z * y));
        if (pitchY <= 0)
            break;
    }
    return grid;
}

GridLines VisibleGrid(const GridLines& all, const PixelRect& exposed)
{
    GridLines out;
    out.columnEnd = all.columnEnd;
    out.rowEnd = all.rowEnd;
    const auto firstColumn = std::lower_bound(all.columns.begin(), all.columns.end(), exposed.left);
    const auto lastColumn = std::lower_bound(firstColumn, all.columns.end(), exposed.right);
    out.columns.assign(firstColumn, lastColumn);
    const auto firstRow = std::lower_bound(all.rows.begin(), all.rows.end(), exposed.top);
    const auto lastRow = std::lower_bound(firstRow, all.rows.end(), exposed.bottom);
    out.rows.assign(firstRow, lastRow);
    return out;
}

} // namespace rack
