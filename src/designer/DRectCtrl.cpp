/*
 * Draws a rectangle with handles, and during a drag its coordinates as text, on a see-through
 * widget that lets the mouse pass. The owner therefore feeds it through SetData and asks HitTest
 * and Covers itself. The rectangle is in the widget's own pixels with right and bottom exclusive;
 * without one nothing is drawn or hit. Repaints are limited to paintArea and textArea, so these
 * must enclose whatever paintEvent draws.
 */
#include "designer/DRectCtrl.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace designer {

namespace {

// Fixed in the widget, so the text does not travel with the rectangle.
constexpr QPoint kTextAt(10, 10);

// Two squares of 2a pixels, the black one shifted by one as a shadow. At (20, 20) with a = 3 the
// colour fills 17 to 22 and the black 18 to 23.
void DrawHandle(QPainter& p, QPoint at, const QColor& colour, int a)
{
    p.fillRect(QRect(QPoint(at.x() - a + 1, at.y() - a + 1), QPoint(at.x() + a, at.y() + a)), Qt::black);
    p.fillRect(QRect(QPoint(at.x() - a, at.y() - a), QPoint(at.x() + a - 1, at.y() + a - 1)), colour);
}

} // namespace

const DRectCtrl::Style& DRectCtrl::StyleDefault()
{
    // The palette is read once, at the first call; later palette changes do not reach this style.
    static const Style style = [] {
        Style s;
        const QPalette palette = QApplication::palette();
        s.handle = palette.color(QPalette::Highlight);
        s.frame = palette.color(QPalette::Highlight);
        s.text = palette.color(QPalette::HighlightedText);
        return s;
    }();
    return style;
}

DRectCtrl::Style DRectCtrl::ElementStyle()
{
    Style style = StyleDefault();
    // No fill, so the framed elements stay visible.
    style.fill.reset();
    style.frameWidth = 5;
    return style;
}

DRectCtrl::DRectCtrl(QWidget* parent) : QWidget(parent), style_(StyleDefault())
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
    // The frame never holds the focus: its parent takes the keys.
    setFocusPolicy(Qt::NoFocus);
}

void DRectCtrl::SetStyle(const Style& style)
{
    style_ = style;
    // The whole widget, because paintArea depends on the style and the old frame may have reached
    // further than the new one.
    update();
}

void DRectCtrl::SetHandles(bool on)
{
    if (handles_ == on)
        return;
    handles_ = on;
    // paintArea reserves room for handles whether they are on or not, so one area serves both
    // states.
    update(paintArea(rect_));
}

void DRectCtrl::SetData(std::optional<rack::PixelRect> rect)
{
    if (rect == rect_)
        return;
    // Measured before rect_ changes and again after: the text's width follows its numbers, so
    // going from 100 to 99 would otherwise leave the end of the longer text behind.
    QRect dirty = paintArea(rect_);
    if (dragging_)
        dirty = dirty.united(textArea());
    rect_ = rect;
    dirty = dirty.united(paintArea(rect_));
    if (dragging_)
        dirty = dirty.united(textArea());
    update(dirty);
}

int DRectCtrl::HitTest(QPoint point) const
{
    return rect_ ? rack::HitTest(*rect_, {point.x(), point.y()}, style_.handleSize, handles_) : rack::Handle::Outside;
}

// True on a band along the border and on the centre handle, not on the rest of the inside. With
// handleSize 3 and a square from 100 to 200, reach is 5: (102, 150) is covered, (110, 150) is not,
// and the centre counts from 146 to 154.
bool DRectCtrl::Covers(QPoint point) const
{
    if (!rect_)
        return false;
    const int reach = style_.handleSize + 2;
    const QRect framed(QPoint(rect_->left, rect_->top), QPoint(rect_->right - 1, rect_->bottom - 1));
    const bool border = framed.adjusted(-reach, -reach, reach, reach).contains(point) &&
                        !framed.adjusted(reach, reach, -reach, -reach).contains(point);
    const int a = style_.handleSize + 1;
    const QPoint centre((rect_->left + rect_->right) >> 1, (rect_->top + rect_->bottom) >> 1);
    return border || QRect(centre - QPoint(a, a), centre + QPoint(a, a)).contains(point);
}

void DRectCtrl::SetDragging(bool on)
{
    if (dragging_ == on)
        return;
    // The text shows and goes with the drag: its area is drawn again either way.
    update(textArea());
    dragging_ = on;
    update(textArea());
}

void DRectCtrl::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A drag cut short by hiding must not show its text at the next show.
    dragging_ = false;
}

QRect DRectCtrl::paintArea(const std::optional<rack::PixelRect>& rect) const
{
    if (!rect)
        return {};
    // The frame straddles the border and handles stick out by handleSize, so the larger need wins,
    // plus a margin. A frameWidth of 5 and handleSize of 4 give 8.
    const int grow = std::max(style_.frameWidth, style_.handleSize + 2) + 2;
    return QRect(QPoint(rect->left, rect->top), QPoint(rect->right, rect->bottom)).adjusted(-grow, -grow, grow, grow);
}

// Needs rect_ to be set; both callers check first.
QString DRectCtrl::rectText() const
{
    const rack::PixelRect r = *rect_;
    return QStringLiteral("[%1, %2] - [%3, %4] : (%5, %6)")
        .arg(r.left)
        .arg(r.top)
        .arg(r.right)
        .arg(r.bottom)
        .arg(r.Width())
        .arg(r.Height());
}

QRect DRectCtrl::textArea() const
{
    if (!rect_)
        return {};
    const QSize size = fontMetrics().size(0, rectText());
    return QRect(kTextAt - QPoint(2, 2), size + QSize(4, 4));
}

void DRectCtrl::paintEvent(QPaintEvent*)
{
    if (!rect_)
        return;
    QPainter p(this);
    // QRect's corner points are inclusive, hence the 1 taken off.
    const QRect r(QPoint(rect_->left, rect_->top), QPoint(rect_->right - 1, rect_->bottom - 1));
    if (isEnabled() && style_.fill)
        p.fillRect(r, *style_.fill);
    if (style_.frameWidth > 0) {
        QPen pen(style_.frame, style_.frameWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QPoint corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()};
        p.drawPolyline(corners, 5);
    }
    // Disabled, only the frame remains.
    if (!isEnabled())
        return;
    const int a = style_.handleSize;
    // The shift rounds down for negative sums too, where division by 2 would round towards zero:
    // -3 gives -2. Covers computes its centre the same way.
    const int cx = (rect_->left + rect_->right) >> 1;
    const int cy = (rect_->top + rect_->bottom) >> 1;
    // The centre handle is drawn even when handles_ is off.
    DrawHandle(p, {cx, cy}, style_.handle, a);
    if (handles_) {
        const QPoint handles[] = {{rect_->left, rect_->top},    {rect_->right, rect_->top}, {rect_->left, rect_->bottom},
                                  {rect_->right, rect_->bottom}, {rect_->left, cy},         {rect_->right, cy},
                                  {cx, rect_->top},             {cx, rect_->bottom}};
        for (QPoint h : handles)
            DrawHandle(p, h, style_.handle, a);
    }
    if (dragging_) {
        const QRect box = textArea();
        p.fillRect(box, style_.frame);
        p.setPen(style_.text);
        p.drawText(box.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, rectText());
    }
}

} // namespace designer
