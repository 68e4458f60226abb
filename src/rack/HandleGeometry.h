#pragma once

// The handle frame's geometry: which part of a framed rectangle lies under a point, how a drag
// of that part changes the rectangle (snapped to the grid, with proportions kept or mirrored
// around the centre), and the cursor each part shows. Pure functions.

#include "rack/Geometry.h"

namespace rack {

// Parts of the frame: bits of the edges that follow the pointer (1 left, 2 right, 4 top,
// 8 bottom); 15 inside (move), 0 outside, 90 the centre handle (right and bottom follow, left
// and top move the other way).
namespace Handle {
inline constexpr int Outside = 0;
inline constexpr int Left = 1;
inline constexpr int Right = 2;
inline constexpr int Top = 4;
inline constexpr int Bottom = 8;
inline constexpr int TopLeft = 5;
inline constexpr int TopRight = 6;
inline constexpr int BottomLeft = 9;
inline constexpr int BottomRight = 10;
inline constexpr int Inside = 15;
inline constexpr int Centre = 90;
} // namespace Handle

struct DragKeys {
    bool ctrl = false;  // keep the proportions
    bool shift = false; // the opposite edge moves the other way
    bool alt = false;   // no snapping
};

inline constexpr int kDefaultHandleSize = 3;
inline constexpr int kDefaultGrid = 4;

// The handle code under point p; handles false: only the inside (15) or outside (0).
int HitTest(const PixelRect& rect, PixelPoint p, int handleSize, bool handles);

// rect changed by a drag of part code by (dx, dy).
PixelRect ApplyDrag(PixelRect rect, int dx, int dy, DragKeys keys, int code, int gridX = kDefaultGrid,
                    int gridY = kDefaultGrid);

// Left above right or top above bottom swapped.
PixelRect Normalised(PixelRect rect);

// What a resize may make of a rectangle: no edge it moves passes bounds, and it stays at least
// leastWidth x leastHeight.
struct DragLimits {
    PixelRect bounds;
    int leastWidth = 1;
    int leastHeight = 1;
};
// dragged, resized from start, held within limits: an edge that moved stops at the bounds, and
// where the rectangle would get smaller than its least size the moved edge stops that far from
// the edge that stayed (both moved: the least size around start's centre). The edges that did
// not move stay where they are.
PixelRect LimitedDrag(const PixelRect& start, const PixelRect& dragged, const DragLimits& limits);

// The cursor of the 14-image list that a part shows; Restore puts back the cursor in force
// before the frame changed it.
enum class FrameCursor { Restore, Centre, LeftRight, TopBottom, Diagonal, AntiDiagonal, Move };
FrameCursor CursorFor(int code, bool leftHeld);

} // namespace rack
