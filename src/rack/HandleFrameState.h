#pragma once

// The mouse behaviour of the handle frame: a press picks the part under the pointer, moves with
// the left button held drag that part from where the drag started, a release ends the drag and a
// right press during a drag puts the rectangle back. The widget feeds it the mouse and applies
// what each step answers. A plain value; GUI thread.

#include "rack/HandleGeometry.h"

#include <optional>

namespace rack {

class HandleFrameState {
public:
    struct Step {
        bool changed = false;      // the rectangle changed: raise the change event
        bool pressOutside = false; // a left press outside the frame
        std::optional<FrameCursor> cursor; // set this cursor (Restore: the one saved before)
        bool dragStarted = false;  // a drag starts from the rectangle as it is now
    };

    void SetRect(std::optional<PixelRect> rect) { rect_ = rect; }
    const std::optional<PixelRect>& Rect() const { return rect_; }
    void SetHandles(bool on) { handles_ = on; }
    bool HasHandles() const { return handles_; }
    void SetGrid(int x, int y) { gridX_ = x, gridY_ = y; }
    void SetHandleSize(int size) { handleSize_ = size; }
    // What a resize may make of the rectangle; none: anything, a drag past the opposite edge swaps
    // the edges. Moves are left to the owner.
    void SetLimits(std::optional<DragLimits> limits) { limits_ = limits; }
    // The rectangle the drag under way started from; none while no drag is under way.
    const std::optional<PixelRect>& DragStart() const { return dragRect_; }
    int HandleSize() const { return handleSize_; }
    bool IsLeftHeld() const { return leftHeld_; }
    int Code() const { return code_; }

    // The part under p (0 without a rectangle).
    int HitTest(PixelPoint p) const;

    Step Press(PixelPoint p, bool leftButton);
    Step Move(PixelPoint p, bool leftButton, DragKeys keys);
    Step Release();
    Step RightPress();

private:
    std::optional<PixelRect> rect_;
    bool handles_ = false;
    int gridX_ = kDefaultGrid;
    int gridY_ = kDefaultGrid;
    int handleSize_ = kDefaultHandleSize;
    std::optional<DragLimits> limits_;
    std::optional<PixelPoint> dragPoint_;
    std::optional<PixelRect> dragRect_;
    int code_ = Handle::Outside;
    bool leftHeld_ = false;
    bool moved_ = false;
};

} // namespace rack
