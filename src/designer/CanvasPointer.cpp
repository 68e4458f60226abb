#include "designer/CanvasPointer.h"

#include "designer/DCtrl.h"
#include "designer/DParentCtrl.h"
#include "designer/RackNamePlacer.h"

#include <QApplication>
#include <QDrag>
#include <QRubberBand>

#include <algorithm>
#include <utility>

namespace designer {

namespace {

rack::DragKeys Keys(Qt::KeyboardModifiers m)
{
    return {m.testFlag(Qt::ControlModifier), m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::AltModifier)};
}

Qt::CursorShape ShapeOf(rack::FrameCursor cursor)
{
    switch (cursor) {
    case rack::FrameCursor::Centre:
        return Qt::CrossCursor;
    case rack::FrameCursor::LeftRight:
        return Qt::SizeHorCursor;
    case rack::FrameCursor::TopBottom:
        return Qt::SizeVerCursor;
    case rack::FrameCursor::Diagonal:
        return Qt::SizeFDiagCursor;
    case rack::FrameCursor::AntiDiagonal:
        return Qt::SizeBDiagCursor;
    case rack::FrameCursor::Move:
        return Qt::SizeAllCursor;
    case rack::FrameCursor::Restore:
        break;
    }
    return Qt::ArrowCursor;
}

// A press with these keys on the element's body carries it off by drag and drop.
bool IsCarriedOffAt(const DCtrl& element, QPoint at, Qt::KeyboardModifiers keys)
{
    return element.IsCarriedOffWith(keys) && element.ControlRect().Contains(rack::PixelPoint{at.x(), at.y()});
}

bool HasFrameShown(const DCtrl& element)
{
    const DRectCtrl* frame = element.HandleFrame();
    return element.IsSelected() && frame && frame->isVisible() && frame->isEnabled();
}

} // namespace

CanvasPointer::CanvasPointer(DParentCtrl& canvas) : canvas_(canvas)
{
    rubberBand_ = new QRubberBand(QRubberBand::Rectangle, &canvas_);
    rubberBand_->hide();
}

CanvasPointer::~CanvasPointer() = default;

CanvasPointer::Hit CanvasPointer::HitAt(QPoint at) const
{
    const std::vector<QWidget*> stack = canvas_.StackTopFirst();
    for (QWidget* widget : stack) {
        auto* element = dynamic_cast<DCtrl*>(widget);
        if (!element || !HasFrameShown(*element))
            continue;
        const DRectCtrl& frame = *element->HandleFrame();
        const QPoint onFrame = frame.mapFrom(&canvas_, at);
        if (frame.Covers(onFrame))
            return {Hit::FramePart, element, frame.HitTest(onFrame)};
    }
    if (DCtrl* element = elementAt(stack, at))
        return {Hit::Element, element, 0};
    const DRectCtrl& several = canvas_.SelectionFrame();
    if (several.isVisible() && several.HitTest(several.mapFrom(&canvas_, at)) == rack::Handle::Inside)
        return {Hit::FrameInside, nullptr, 0};
    return {};
}

DCtrl* CanvasPointer::elementAt(const std::vector<QWidget*>& stack, QPoint at)
{
    const rack::PixelPoint p{at.x(), at.y()};
    for (QWidget* widget : stack) {
        auto* element = dynamic_cast<DCtrl*>(widget);
        if (element && !element->IsSlave() && element->ControlRect().Contains(p))
            return element;
    }
    return nullptr;
}

void CanvasPointer::Press(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers keys)
{
    if (button == Qt::LeftButton)
        leftPress(at, keys);
    else if (button == Qt::RightButton)
        rightPress(at, keys);
}

void CanvasPointer::leftPress(QPoint at, Qt::KeyboardModifiers keys)
{
    endGesture();
    reselect_ = nullptr;
    carried_ = nullptr;
    const Hit hit = HitAt(at);
    switch (hit.kind) {
    case Hit::FramePart:
        hit.element->setFocus();
        // A frame without handles lies over its element's body, which a press there takes.
        if (hit.handle == rack::Handle::Inside && IsCarriedOffAt(*hit.element, at, keys))
            startCarry(*hit.element, at);
        else if (hit.handle == rack::Handle::Inside)
            startMove(at, hit.element);
        else if (hit.element->IsResizable() && !hit.element->IsLocked() && hit.element->isEnabled())
            startResize(*hit.element, hit.handle, at);
        return;
    case Hit::Element: {
        DCtrl* element = hit.element;
        if (!element->IsMovable() || !element->isEnabled())
            return;
        element->setFocus();
        const std::vector<DCtrl*> selection = canvas_.Selection();
        if (std::find(selection.begin(), selection.end(), element) == selection.end())
            element->Select(keys);
        else if (element->IsSelected())
            reselect_ = element;
        if (IsCarriedOffAt(*element, at, keys))
            startCarry(*element, at);
        else
            startMove(at, element);
        return;
    }
    case Hit::FrameInside:
        canvas_.setFocus(Qt::MouseFocusReason);
        startMove(at, nullptr);
        return;
    case Hit::Sheet:
        canvas_.setFocus(Qt::MouseFocusReason);
        if (!canvas_.IsRubberBandAllowed()) {
            canvas_.Select({});
            return;
        }
        startRubberBand(at);
        return;
    }
}

void CanvasPointer::rightPress(QPoint at, Qt::KeyboardModifiers keys)
{
    reselect_ = nullptr;
    carried_ = nullptr;
    // A rubber band under way ends without selecting.
    if (IsRubberBanding())
        endGesture();
    // A drag under way is cancelled, and the menu is that of what it dragged.
    if (gesture_) {
        const QPointer<DCtrl> dragged = dragged_;
        cancel();
        if (dragged)
            dragged->RightPress(dragged->mapFrom(&canvas_, at), keys);
        else
            openMenu(at, true);
        return;
    }
    // The menu of the element under the pointer (a handle of another's frame may reach over it),
    // else of the frame there; an element of a selection framed together is the selection's.
    const Hit hit = HitAt(at);
    DCtrl* element = elementAt(canvas_.StackTopFirst(), at);
    if (!element)
        element = hit.element;
    const std::vector<DCtrl*> selection = canvas_.Selection();
    const bool ofSeveral = canvas_.SelectionFrame().isVisible() && element &&
                           std::find(selection.begin(), selection.end(), element) != selection.end();
    if (element && !ofSeveral)
        element->RightPress(element->mapFrom(&canvas_, at), keys);
    else
        openMenu(at, hit.kind == Hit::FrameInside || ofSeveral);
}

// The menu opens once the press is over: its commands may remove the element that took the press,
// which Qt still addresses until its handler returns.
void CanvasPointer::openMenu(QPoint at, bool selectionMenu)
{
    QMetaObject::invokeMethod(
        &canvas_,
        [canvas = QPointer<DParentCtrl>(&canvas_), at, selectionMenu] {
            if (!canvas)
                return;
            if (selectionMenu)
                canvas->SelectionMenu(at);
            else
                canvas->RightClicked(at);
        },
        Qt::QueuedConnection);
}

void CanvasPointer::Move(QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys, QWidget* over)
{
    // Where the sheet no longer shows, the pointer's point on it is nowhere the user points.
    if ((gesture_ || carried_ || reselect_) && !canvas_.IsShownInWindow()) {
        ViewHidden();
        return;
    }
    const bool left = buttons.testFlag(Qt::LeftButton);
    lastAt_ = at;
    if (left)
        reselect_ = nullptr;
    if (carried_) {
        if (left)
            carry(at);
        else
            carried_ = nullptr;
        return;
    }
    if (gesture_) {
        // The release went elsewhere (a drag out of the sheet took it): the gesture is over.
        if (!left)
            endGesture();
        else if (gesture_->IsBand())
            showRubberBand(at);
        else
            step(at, keys);
        return;
    }
    if (buttons == Qt::NoButton)
        showCursorFor(HitAt(at), over);
}

void CanvasPointer::Release(QPoint at, Qt::MouseButton button)
{
    if (button != Qt::LeftButton)
        return;
    if (!canvas_.IsShownInWindow()) {
        ViewHidden();
        return;
    }
    carried_ = nullptr;
    if (IsRubberBanding())
        finishRubberBand(at);
    endGesture();
    const QPointer<DCtrl> alone = std::exchange(reselect_, nullptr);
    if (alone && alone->IsSelected())
        alone->Select(Qt::NoModifier);
}

void CanvasPointer::startMove(QPoint at, DCtrl* pressed)
{
    dragged_ = pressed;
    std::vector<rack::MetreRect> starts;
    moving_.clear();
    for (DCtrl* element : canvas_.Selection())
        if (element->IsMovable() && !element->IsLocked()) {
            moving_.emplace_back(element);
            starts.push_back(element->Rect());
        }
    if (moving_.empty())
        return;
    gesture_ = rack::Gesture::Move(std::move(starts), metresAt(at), canvas_.SheetRect());
    setFramesDragging(true);
}

void CanvasPointer::startResize(DCtrl& element, int handle, QPoint at)
{
    dragged_ = &element;
    moving_ = {QPointer<DCtrl>(&element)};
    gesture_ = rack::Gesture::Resize(element.Rect(), handle, metresAt(at), canvas_.SheetRect());
    setFramesDragging(true);
}

void CanvasPointer::startCarry(DCtrl& element, QPoint at)
{
    carried_ = &element;
    carriedFrom_ = at;
}

// The drag and drop runs in a loop of its own, which takes the pointer until the drop.
void CanvasPointer::carry(QPoint at)
{
    if ((at - carriedFrom_).manhattanLength() < QApplication::startDragDistance())
        return;
    const QPointer<DCtrl> element = std::exchange(carried_, nullptr);
    reselect_ = nullptr;
    if (!element)
        return;
    QDrag* drag = element->NewCarryDrag();
    if (drag && canvas_.RunDrag && canvas_.RunDrag(*drag) == Qt::MoveAction && element)
        element->update();
}

void CanvasPointer::step(QPoint at, Qt::KeyboardModifiers keys)
{
    const std::vector<rack::MetreRect> places =
        gesture_->At({at.x(), at.y()}, rack::PixelsPerMetre(), Keys(keys));
    {
        // The names around the moved elements find their place once, after all of them moved.
        const RackNamePlacer::Batch names(canvas_.RackNames());
        for (size_t i = 0; i < places.size() && i < moving_.size(); ++i) {
            DCtrl* element = moving_[i];
            if (!element || element->Rect() == places[i])
                continue;
            if (gesture_->IsMove())
                element->MoveTo(places[i]);
            else
                element->ResizeTo(places[i]);
        }
    }
    canvas_.UpdateSelectionFrame();
    if (gesture_->IsMove())
        canvas_.SelectionMoved();
}

void CanvasPointer::cancel()
{
    const bool move = gesture_->IsMove();
    const std::vector<rack::MetreRect> starts = gesture_->Starts();
    {
        const RackNamePlacer::Batch names(canvas_.RackNames());
        for (size_t i = 0; i < starts.size() && i < moving_.size(); ++i) {
            DCtrl* element = moving_[i];
            if (!element || element->Rect() == starts[i])
                continue;
            if (move)
                element->MoveTo(starts[i]);
            else
                element->ResizeTo(starts[i]);
        }
    }
    canvas_.UpdateSelectionFrame();
    if (move)
        canvas_.SelectionMoved();
    endGesture();
}

void CanvasPointer::endGesture()
{
    if (!gesture_)
        return;
    rubberBand_->hide();
    setFramesDragging(false);
    gesture_.reset();
    moving_.clear();
    dragged_ = nullptr;
}

// The frame that is dragged shows the rectangle's corners and size: the frame of several, or the
// frame of each element that has its own.
void CanvasPointer::setFramesDragging(bool on)
{
    DRectCtrl& several = canvas_.SelectionFrame();
    if (several.isVisible() || !on)
        several.SetDragging(on);
    for (const QPointer<DCtrl>& element : moving_)
        if (element && element->HandleFrame())
            element->HandleFrame()->SetDragging(on && element->HandleFrame()->isVisible());
}

// The band's corner at the press is kept in metres, as every gesture keeps its press.
void CanvasPointer::startRubberBand(QPoint at)
{
    gesture_ = rack::Gesture::Band(metresAt(at));
    showRubberBand(at);
    rubberBand_->raise();
    rubberBand_->show();
}

void CanvasPointer::showRubberBand(QPoint at)
{
    lastAt_ = at;
    const rack::PixelRect band = gesture_->BandAt({at.x(), at.y()}, rack::PixelsPerMetre());
    rubberBand_->setGeometry(QRect(QPoint(band.left, band.top), QPoint(band.right, band.bottom)));
}

void CanvasPointer::ZoomChanged()
{
    if (IsRubberBanding())
        showRubberBand(lastAt_);
}

// The user can no longer see where the pointer takes the elements: nothing moves but where it took
// them while they showed, and the places at the press are the ones the user last chose.
void CanvasPointer::ViewHidden()
{
    reselect_ = nullptr;
    carried_ = nullptr;
    if (IsDragging())
        cancel();
    else
        endGesture();
}

void CanvasPointer::finishRubberBand(QPoint at)
{
    const rack::PixelRect area = gesture_->BandAt({at.x(), at.y()}, rack::PixelsPerMetre());
    endGesture();
    if (area.Width() > 0 && area.Height() > 0)
        canvas_.Select(canvas_.ElementsInRect(area));
    else
        canvas_.Select({});
}

// The part of a frame under the pointer shows on the element the pointer is over; the sheet's own
// cursor (busy while pictures come in) is left as it is.
void CanvasPointer::showCursorFor(const Hit& hit, QWidget* over)
{
    const rack::FrameCursor cursor =
        hit.kind == Hit::FramePart ? rack::CursorFor(hit.handle, false) : rack::FrameCursor::Restore;
    auto* element = dynamic_cast<DCtrl*>(over);
    if (cursorOn_ && (cursorOn_ != element || cursor == rack::FrameCursor::Restore)) {
        cursorOn_->unsetCursor();
        cursorOn_ = nullptr;
    }
    if (!element || cursor == rack::FrameCursor::Restore)
        return;
    element->setCursor(ShapeOf(cursor));
    cursorOn_ = element;
}

rack::MetrePoint CanvasPointer::metresAt(QPoint at) const
{
    return rack::PixelsToMetres(rack::PixelPoint{at.x(), at.y()}, rack::PixelsPerMetre());
}

} // namespace designer
