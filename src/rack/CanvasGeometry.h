#pragma once

// Geometry of the designer sheet: where an element lands in the z-order, the zoom rule and the
// metre grid. Pure functions.

#include "rack/Geometry.h"

#include <optional>
#include <vector>

namespace rack {

// The smallest rectangle holding all rects; nullopt for none.
std::optional<PixelRect> BoundingRect(const std::vector<PixelRect>& rects);

// The index an element at index i swaps with when it moves by delta among n children
// (index 0 topmost), limited to 0 .. n - 1.
int ZOrderTarget(int i, int delta, int n);

// Zoom. The smallest zoom factor that still shows the whole sheet in a view of w x h pixels
// (both above 0): max(1, min(w / sheet width, h / sheet height)) x 0.01.
float MinimumZoom(int viewWidth, int viewHeight, double sheetWidth, double sheetHeight);
// Pixels per metre for a zoom factor: 100 x max(minimum, factor).
float ZoomScale(float factor, float minimumZoom);
// One wheel step from a running scale: x 1.5 up (delta above 0), x 0.666 down, within 50 .. 800
// and never below 100 x minimum.
float WheelScale(float running, int delta, float minimumZoom);

inline constexpr double kDefaultSheetSize = 10.0;

// The grid of a sheet of width x height metres at zoom z: vertical lines at x = 0, pitchX ...
// below width over the full height, horizontal lines at y = 0, pitchY ... below height that
// reach the width truncated to whole metres. Each line is a pixel position and a pixel end, placed
// as elements are (MetresToPixels), so an element on a metre lies on its line.
struct GridLines {
    std::vector<int> columns; // x of each vertical line
    int columnEnd = 0;        // their bottom
    std::vector<int> rows;    // y of each horizontal line
    int rowEnd = 0;           // their right end
};
GridLines SheetGrid(double width, double height, float pitchX, float pitchY, float zoom);
// Only the lines that cross the exposed rectangle.
GridLines VisibleGrid(const GridLines& all, const PixelRect& exposed);

} // namespace rack
