#pragma once

// Geometry of the designer sheet: how far a selection may move inside the view, where an
// element lands in the z-order, the zoom rule and the metre grid. Pure functions.

#include "rack/Geometry.h"

#include <optional>
#include <vector>

namespace rack {

// The delta (dx, dy) cut so that bounds shifted by it stays inside view; bounds that reach past
// an edge already are not moved further past it nor pulled back (a selection moves as a whole,
// as far as asked or less). nullopt when both parts become 0 (nothing moves).
std::optional<PixelPoint> ClipMove(const PixelRect& bounds, const PixelRect& view, int dx, int dy);

// How far, in metres, a move of delta pixels shifts elements whose union is bounds in pixels and
// metres on sheet: a side that the move puts on an edge of the sheet as placed at the scale lands
// on that edge in metres, so the elements reach the sheet's edge, neither short of it nor past it;
// any other move shifts by its pixels' metres.
struct MetreShift {
    float x = 0;
    float y = 0;
};
MetreShift MoveMetres(const PixelRect& bounds, const MetreRect& metres, PixelPoint delta, const MetreRect& sheet,
                      float scale);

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
// reach the width truncated to whole metres. Each line is a pixel position and a pixel end.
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
