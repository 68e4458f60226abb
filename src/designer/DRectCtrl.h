#pragma once

// The designer's selection frame: a transparent control over the whole canvas (or a container)
// that frames a rectangle with a centre handle and, when handles are on, eight resize handles.
// Dragging moves or resizes the rectangle (snapped to 4 pixels unless Alt is held; Ctrl keeps
// the proportions, Shift mirrors around the centre) and raises WhenAction on every step; the
// owner applies the change. A press outside the rectangle and a right press are reported.
// GUI thread only.

#include "rack/HandleFrameState.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

namespace designer {

class DRectCtrl : public QWidget {
public:
    struct Style {
        std::optional<QColor> fill = QColor(0, 128, 128); // none: nothing is filled
        QColor handle;
        int handleSize = rack::kDefaultHandleSize;
        QColor frame;
        int frameWidth = 1;
        QColor text;
    };
    // The default style (system highlight colours), made on first use.
    static const Style& StyleDefault();
    // The style elements and the canvas use: no fill, frame width 5.
    static Style ElementStyle();

    explicit DRectCtrl(QWidget* parent = nullptr);

    void SetStyle(const Style& style);
    void SetHandles(bool on);
    bool HasHandles() const { return state_.HasHandles(); }
    // The framed rectangle in this control's coordinates; none frames nothing.
    void SetData(std::optional<rack::PixelRect> rect);
    std::optional<rack::PixelRect> GetData() const { return state_.Rect(); }
    // The frame takes the presses on its border and handles and, unless its inside is open,
    // inside the rectangle; every other press reaches what lies under it. An open inside suits
    // an owner that hands the presses on its area to the frame itself (ForwardPress).
    void SetInsideOpen(bool on);
    // What a resize by the handles may make of the rectangle (rack::DragLimits); none: anything.
    void SetLimits(std::optional<rack::DragLimits> limits) { state_.SetLimits(limits); }

    std::function<void()> WhenAction;
    // A drag starts from the rectangle as it is now (before its first WhenAction).
    std::function<void()> WhenDragStart;
    std::function<void(QPoint, Qt::KeyboardModifiers)> WhenPressOutside;
    std::function<void(QPoint)> WhenRightPress;

    // The mouse of an element lying under the frame: its press inside the frame, its moves with
    // the left button held and its release drag the frame as if they had reached it (points in
    // this control's coordinates).
    void ForwardPress(QPoint point);
    void ForwardMove(QPoint point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void ForwardRelease();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Hiding the frame ends its press: no drag goes on and no size text stays.
    void hideEvent(QHideEvent* event) override;

private:
    void endPress();
    // Limits the frame's share of the mouse to the part it takes.
    void updateTakenArea();
    void apply(const rack::HandleFrameState::Step& step, const std::optional<rack::PixelRect>& before);
    void setFrameCursor(rack::FrameCursor cursor);
    // The area a rectangle and its handles cover.
    QRect paintArea(const std::optional<rack::PixelRect>& rect) const;
    QRect textArea() const;
    QString rectText() const;

    rack::HandleFrameState state_;
    Style style_;
    bool insideOpen_ = false;
};

} // namespace designer
