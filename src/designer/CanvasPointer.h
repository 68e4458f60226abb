#pragma once

// The pointer on the designer's sheet. Every mouse event that reaches the sheet, an element on it,
// or an element's own control where a drag starts, comes here with its point on the sheet; here
// alone it is decided what lies under the pointer (a handle of a selected element's frame, else
// the topmost element, else the inside of a frame, else the bare sheet) and what a press starts: a
// selection, a rubber band, one gesture (rack::Gesture) whose kind, a move of the selection or a
// resize of the grabbed edges of one element, is fixed at the press, or, on the body of an element
// that the keys held carry off (a device tile with Ctrl or Alt), a drag and drop of it, likewise
// decided at the press and by nothing later. Each step of a gesture sets the elements' metres from
// the pointer at the zoom of the moment, and the elements are placed from their metres: a zoom
// during the drag changes nothing of it; a rubber band keeps its corner at the press on its metres
// the same way. A right press during a drag cancels it, the places at the press come back, and
// opens the menu of what it dragged. A drag whose view goes (hidden, or put out of its window as a
// pane is when another pane's tab comes to the front with the button held) is cancelled the same
// way, and the pointer takes it no further. While no button is held the pointer shows what a press would take. GUI thread only.

#include "rack/Gesture.h"

#include <QPoint>
#include <QPointer>

#include <optional>
#include <vector>

class QRubberBand;
class QWidget;

namespace designer {

class DCtrl;
class DParentCtrl;

class CanvasPointer {
public:
    explicit CanvasPointer(DParentCtrl& canvas);
    ~CanvasPointer();
    CanvasPointer(const CanvasPointer&) = delete;
    CanvasPointer& operator=(const CanvasPointer&) = delete;

    // The mouse at a point of the sheet (its pixels) with the event's buttons and keys; over is the
    // widget the event reached.
    void Press(QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers keys);
    void Move(QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys, QWidget* over);
    void Release(QPoint at, Qt::MouseButton button);
    // Whether a drag of elements is under way.
    bool IsDragging() const { return gesture_ && !gesture_->IsBand(); }
    bool IsRubberBanding() const { return gesture_ && gesture_->IsBand(); }
    // The zoom changed: a rubber band under way is drawn from its corner's metres at the new zoom.
    void ZoomChanged();
    // The sheet's view was hidden or put out of its window: a drag under way is cancelled, its elements back where the press
    // found them, a rubber band ends selecting nothing, and a press waiting to carry an element off
    // or to select it alone is forgotten. The release that comes later does nothing.
    void ViewHidden();

    // What lies under a point of the sheet: the border or a handle of a selected element's frame
    // (drawn over what lies below), else the topmost element, else the inside of the frame of
    // several, else the bare sheet.
    struct Hit {
        enum Kind { Sheet, FramePart, Element, FrameInside } kind = Sheet;
        DCtrl* element = nullptr; // the framed element (FramePart) or the element; null for the
                                  // inside of the frame of several
        int handle = 0;           // FramePart: its part (rack::Handle; Inside moves)
    };
    Hit HitAt(QPoint at) const;

private:
    // The topmost element under the point that is no caption (stack: the sheet's children, topmost
    // first); null on the bare sheet.
    static DCtrl* elementAt(const std::vector<QWidget*>& stack, QPoint at);
    void leftPress(QPoint at, Qt::KeyboardModifiers keys);
    void rightPress(QPoint at, Qt::KeyboardModifiers keys);
    // The drag of the canvas's selection (its movable, unlocked elements) by pressed, or by the
    // frame of several (null).
    void startMove(QPoint at, DCtrl* pressed);
    void startResize(DCtrl& element, int handle, QPoint at);
    // A press on the body of an element that the keys held carry off by drag and drop: the drag
    // starts once the pointer moved the platform's drag distance.
    void startCarry(DCtrl& element, QPoint at);
    void carry(QPoint at);
    void step(QPoint at, Qt::KeyboardModifiers keys);
    // Puts back the places at the press.
    void cancel();
    void endGesture();
    void startRubberBand(QPoint at);
    // The band drawn from the press to the pointer at the zoom of the moment.
    void showRubberBand(QPoint at);
    void finishRubberBand(QPoint at);
    void showCursorFor(const Hit& hit, QWidget* over);
    // The menu of the selection or of the bare sheet.
    void openMenu(QPoint at, bool selectionMenu);
    void setFramesDragging(bool on);
    rack::MetrePoint metresAt(QPoint at) const;

    DParentCtrl& canvas_;
    std::optional<rack::Gesture> gesture_;
    std::vector<QPointer<DCtrl>> moving_; // one per place of the gesture
    QPointer<DCtrl> dragged_;             // the element the gesture was pressed on (null: the frame
                                          // of several)
    // A press on an element selected already: released without a move, it is selected alone.
    QPointer<DCtrl> reselect_;
    // The element a press carries off, and where the press was.
    QPointer<DCtrl> carried_;
    QPoint carriedFrom_;
    QRubberBand* rubberBand_ = nullptr; // a child of the canvas
    QPoint lastAt_;                     // where the pointer was last seen on the sheet
    QPointer<QWidget> cursorOn_; // the widget whose cursor shows a part of a frame
};

} // namespace designer
