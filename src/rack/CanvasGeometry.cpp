/*
 * Computes bounds, z-order targets, zoom limits and grid lines for a sheet measured in metres.
 * Zoom comes in two units: MinimumZoom yields a factor, while ZoomScale and WheelScale yield
 * pixels per metre, 100 times as large. VisibleGrid picks lines by binary search, so the positions
 * it gets must be in ascending order.
 */
#include "rack/CanvasGeometry.h"

#include <algorithm>
#include <cmath>

namespace rack {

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
    // Added in 64 bits so that a huge delta cannot overflow. With n = 5, i = 3 and delta = 4, the
    // sum 7 is limited to 4.
    const long long target = static_cast<long long>(i) + delta;
    return static_cast<int>(std::clamp<long long>(target, 0, n - 1));
}

float MinimumZoom(int viewWidth, int viewHeight, double sheetWidth, double sheetHeight)
{
    if (viewWidth <= 0 || viewHeight <= 0 || sheetWidth <= 0 || sheetHeight <= 0)
        return 1.0f;
    const double fit = std::min(viewWidth / sheetWidth, viewHeight / sheetHeight);
    // A view of 800 x 600 on a 10 x 10 sheet fits 60 pixels per metre, giving 0.6.
    return static_cast<float>(std::max(1.0, fit) * 0.01);
}

float ZoomScale(float factor, float minimumZoom) { return 100.0f * std::max(minimumZoom, factor); }

float WheelScale(float running, int delta, float minimumZoom)
{
    running *= delta > 0 ? 1.5f : 0.666f;
    running = std::clamp(running, 50.0f, 800.0f);
    // Applied after the clamp, so a small sheet's minimum can exceed 800: a minimum of 10 gives
    // 1000.
    return std::max(running, 100.0f * minimumZoom);
}

GridLines SheetGrid(double width, double height, float pitchX, float pitchY, float zoom)
{
    GridLines grid;
    grid.columnEnd = MetresToPixels(height, zoom);
    grid.rowEnd = MetresToPixels(std::trunc(width), zoom);
    // A pitch of zero or less would never end: such a grid has its first line only.
    for (double x = 0; x < width; x += pitchX) {
        grid.columns.push_back(MetresToPixels(x, zoom));
        if (pitchX <= 0)
            break;
    }
    for (double y = 0; y < height; y += pitchY) {
        grid.rows.push_back(MetresToPixels(y, zoom));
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
    // A line exactly at the left edge is kept and one at the right edge is not.
    const auto lastColumn = std::lower_bound(firstColumn, all.columns.end(), exposed.right);
    out.columns.assign(firstColumn, lastColumn);
    const auto firstRow = std::lower_bound(all.rows.begin(), all.rows.end(), exposed.top);
    const auto lastRow = std::lower_bound(firstRow, all.rows.end(), exposed.bottom);
    out.rows.assign(firstRow, lastRow);
    return out;
}

} // namespace rack
