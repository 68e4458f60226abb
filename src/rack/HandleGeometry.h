#pragma once

// The handle frame's geometry: which part of a framed rectangle lies under a point and the cursor
// each part shows (a drag of a part is a Gesture). Pure functions.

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

// The keys held during a drag.
struct DragKeys {
    bool ctrl = false;  // keep the proportions
    bool shift = false; // the opposite edge moves the other way
    bool alt = false;   // no snapping
};

inline constexpr int kDefaultHandleSize = 3;
inline constexpr int kDefaultGrid = 4;

// The handle code under point p; handles false: only the inside (15) or outside (0).
int HitTest(const PixelRect& rect, PixelPoint p, int handleSize, bool handles);

// The cursor of the 14-image list that a part shows; Restore puts back the cursor in force
// before the frame changed it.
enum class FrameCursor { Restore, Centre, LeftRight, TopBottom, Diagonal, AntiDiagonal, Move };
FrameCursor CursorFor(int code, bool leftHeld);

} // namespace rack
