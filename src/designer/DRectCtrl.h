#pragma once

// The designer's selection frame: a transparent control over the whole canvas (or a container)
// that draws a framed rectangle with a centre handle and, when handles are on, eight resize
// handles, and during a drag the rectangle's corners and size. It only shows: the pointer on the
// sheet decides what a press on it does (CanvasPointer) and the owner sets the rectangle from what
// it frames. Presses pass through it to what lies under the pointer. GUI thread only.

#include "rack/HandleGeometry.h"

#include <QColor>
#include <QWidget>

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
    int HandleSize() const { return style_.handleSize; }
    void SetHandles(bool on);
    bool HasHandles() const { return handles_; }
    // The framed rectangle in this control's coordinates; none frames nothing.
    void SetData(std::optional<rack::PixelRect> rect);
    std::optional<rack::PixelRect> GetData() const { return rect_; }
    // The part of the frame under a point (rack::HitTest with the style's handle size).
    int HitTest(QPoint point) const;
    // Whether the frame is drawn over the point: along its border (as far as a handle reaches) or
    // on its centre handle. What lies there is the frame's.
    bool Covers(QPoint point) const;
    // While a drag of what it frames is under way, the frame shows the rectangle's corners and size.
    void SetDragging(bool on);
    bool IsDragging() const { return dragging_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // A hidden frame shows no drag any more.
    void hideEvent(QHideEvent* event) override;

private:
    // The area a rectangle and its handles cover.
    QRect paintArea(const std::optional<rack::PixelRect>& rect) const;
    QRect textArea() const;
    QString rectText() const;

    Style style_;
    std::optional<rack::PixelRect> rect_;
    bool handles_ = false;
    bool dragging_ = false;
};

} // namespace designer
