/*
 * Tracks a drag of the frame from press to release and answers each mouse event with a Step for
 * the owner to apply. Press fixes the part, point and rectangle that later moves measure from;
 * Release and RightPress end that drag by setting the part to Outside.
 */
#include "rack/HandleFrameState.h"

namespace rack {

int HandleFrameState::HitTest(PixelPoint p) const
{
    return rect_ ? rack::HitTest(*rect_, p, handleSize_, handles_) : Handle::Outside;
}

HandleFrameState::Step HandleFrameState::Press(PixelPoint p, bool leftButton)
{
    Step step;
    moved_ = false;
    leftHeld_ = leftButton;
    dragPoint_ = p;
    dragRect_ = rect_;
    code_ = HitTest(p);
    step.cursor = CursorFor(code_, leftHeld_);
    step.pressOutside = code_ == Handle::Outside;
    step.dragStarted = leftHeld_;
    return step;
}

HandleFrameState::Step HandleFrameState::Move(PixelPoint p, bool leftButton, DragKeys keys)
{
    Step step;
    moved_ = true;
    leftHeld_ = leftButton;
    if (leftHeld_ && code_ != Handle::Outside && dragPoint_ && dragRect_) {
        // Measured from the press, not from the last move, so snapping errors do not add up over a
        // drag.
        const PixelRect dragged = ApplyDrag(*dragRect_, p.x - dragPoint_->x, p.y - dragPoint_->y, keys, code_, gridX_, gridY_);
        const bool resize = code_ != Handle::Inside;
        rect_ = resize && limits_ ? LimitedDrag(*dragRect_, dragged, *limits_) : Normalised(dragged);
        step.changed = true;
        return step;
    }
    const int code = HitTest(p);
    if (code != code_) {
        code_ = code;
        step.cursor = CursorFor(code_, leftHeld_);
    }
    // Held with no part taken yet: the start follows the pointer, so a part it reaches is dragged
    // from there on the next move.
    if (leftHeld_) {
        dragPoint_ = p;
        dragRect_ = rect_;
        step.dragStarted = true;
    }
    return step;
}

HandleFrameState::Step HandleFrameState::Release()
{
    leftHeld_ = false;
    moved_ = false;
    dragPoint_.reset();
    dragRect_.reset();
    // Forgetting the part makes the next move over it report its cursor again.
    code_ = Handle::Outside;
    Step step;
    step.cursor = FrameCursor::Restore;
    return step;
}

HandleFrameState::Step HandleFrameState::RightPress()
{
    Step step;
    // Kept because code_ is cleared before the test of whether a part was being dragged.
    const int code = code_;
    code_ = Handle::Outside;
    step.cursor = FrameCursor::Restore;
    if (leftHeld_) {
        if (code != Handle::Outside && dragRect_) {
            rect_ = dragRect_;
            step.changed = true;
        }
    } else {
        leftHeld_ = false;
        moved_ = false;
        dragPoint_.reset();
        dragRect_.reset();
    }
    return step;
}

} // namespace rack
