#include "designer/DRectCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace designer {

namespace {

constexpr QPoint kTextAt(10, 10);

rack::PixelPoint ToPoint(QPoint p) { return {p.x(), p.y()}; }

rack::DragKeys Keys(Qt::KeyboardModifiers m)
{
    return {m.testFlag(Qt::ControlModifier), m.testFlag(Qt::ShiftModifier), m.testFlag(Qt::AltModifier)};
}

void DrawHandle(QPainter& p, QPoint at, const QColor& colour, int a)
{
    p.fillRect(QRect(QPoint(at.x() - a + 1, at.y() - a + 1), QPoint(at.x() + a, at.y() + a)), Qt::black);
    p.fillRect(QRect(QPoint(at.x() - a, at.y() - a), QPoint(at.x() + a - 1, at.y() + a - 1)), colour);
}

} // namespace

const DRectCtrl::Style& DRectCtrl::StyleDefault()
{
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
    style.fill.reset();
    style.frameWidth = 5;
    return style;
}

DRectCtrl::DRectCtrl(QWidget* parent) : QWidget(parent), style_(StyleDefault())
{
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setMouseTracking(true);
    // The frame never holds the focus: it is hidden by the very press that deselects its element,
    // and a hidden focus widget hands the focus on, which makes the scroll area bring the next
    // focus widget into view. Its parent takes the keys instead.
    setFocusPolicy(Qt::NoFocus);
    // Its right press opens its owner's menu, and nothing else's.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

void DRectCtrl::SetStyle(const Style& style)
{
    style_ = style;
    state_.SetHandleSize(style.handleSize);
    update();
    updateTakenArea();
}

void DRectCtrl::SetHandles(bool on)
{
    state_.SetHandles(on);
    update(paintArea(state_.Rect()));
}

void DRectCtrl::SetData(std::optional<rack::PixelRect> rect)
{
    const auto before = state_.Rect();
    state_.SetRect(rect);
    update(paintArea(before).united(paintArea(rect)));
    updateTakenArea();
}

void DRectCtrl::SetInsideOpen(bool on)
{
    insideOpen_ = on;
    updateTakenArea();
}

// The frame lies over its whole parent but keeps only the presses meant for it, so that a click
// beside it reaches the element or the sheet under the pointer, as when nothing is framed. The
// mask also bounds the painting: the border, the handles and, during a drag, the size text.
void DRectCtrl::updateTakenArea()
{
    const auto rect = state_.Rect();
    QRegion taken;
    if (rect) {
        const int reach = state_.HandleSize() + 2;
        const QRect framed(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
        taken = QRegion(framed.adjusted(-reach, -reach, reach, reach));
        if (insideOpen_) {
            taken -= QRegion(framed.adjusted(reach, reach, -reach, -reach));
            const int a = state_.HandleSize() + 1;
            const QPoint centre((rect->left + rect->right) >> 1, (rect->top + rect->bottom) >> 1);
            taken += QRect(centre - QPoint(a, a), centre + QPoint(a, a));
        }
        if (state_.IsLeftHeld())
            taken += textArea();
    }
    setAttribute(Qt::WA_TransparentForMouseEvents, taken.isEmpty());
    if (!taken.isEmpty())
        setMask(taken);
}

QRect DRectCtrl::paintArea(const std::optional<rack::PixelRect>& rect) const
{
    if (!rect)
        return {};
    const int grow = std::max(style_.frameWidth, style_.handleSize + 2) + 2;
    return QRect(QPoint(rect->left, rect->top), QPoint(rect->right, rect->bottom)).adjusted(-grow, -grow, grow, grow);
}

QString DRectCtrl::rectText() const
{
    const rack::PixelRect r = *state_.Rect();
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
    if (!state_.Rect())
        return {};
    const QSize size = fontMetrics().size(0, rectText());
    return QRect(kTextAt - QPoint(2, 2), size + QSize(4, 4));
}

void DRectCtrl::paintEvent(QPaintEvent*)
{
    const auto rect = state_.Rect();
    if (!rect)
        return;
    QPainter p(this);
    const QRect r(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
    if (isEnabled() && style_.fill)
        p.fillRect(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)), *style_.fill);
    if (style_.frameWidth > 0) {
        QPen pen(style_.frame, style_.frameWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QPoint corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()};
        p.drawPolyline(corners, 5);
    }
    if (!isEnabled())
        return;
    const int a = style_.handleSize;
    const int cx = (rect->left + rect->right) >> 1;
    const int cy = (rect->top + rect->bottom) >> 1;
    DrawHandle(p, {cx, cy}, style_.handle, a);
    if (state_.HasHandles()) {
        const QPoint handles[] = {{rect->left, rect->top},    {rect->right, rect->top}, {rect->left, rect->bottom},
                                  {rect->right, rect->bottom}, {rect->left, cy},         {rect->right, cy},
                                  {cx, rect->top},             {cx, rect->bottom}};
        for (QPoint h : handles)
            DrawHandle(p, h, style_.handle, a);
    }
    if (state_.IsLeftHeld()) {
        const QRect box = textArea();
        p.fillRect(box, style_.frame);
        p.setPen(style_.text);
        p.drawText(box.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, rectText());
    }
}

void DRectCtrl::apply(const rack::HandleFrameState::Step& step, const std::optional<rack::PixelRect>& before)
{
    if (step.cursor)
        setFrameCursor(*step.cursor);
    if (step.dragStarted && WhenDragStart)
        WhenDragStart();
    updateTakenArea();
    if (step.changed) {
        update(paintArea(before).united(paintArea(state_.Rect())).united(textArea()));
        if (WhenAction)
            WhenAction();
    }
}

void DRectCtrl::setFrameCursor(rack::FrameCursor cursor)
{
    switch (cursor) {
    case rack::FrameCursor::Restore:
        unsetCursor();
        break;
    case rack::FrameCursor::Centre:
        setCursor(Qt::CrossCursor);
        break;
    case rack::FrameCursor::LeftRight:
        setCursor(Qt::SizeHorCursor);
        break;
    case rack::FrameCursor::TopBottom:
        setCursor(Qt::SizeVerCursor);
        break;
    case rack::FrameCursor::Diagonal:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case rack::FrameCursor::AntiDiagonal:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case rack::FrameCursor::Move:
        setCursor(Qt::SizeAllCursor);
        break;
    }
}

void DRectCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        const auto before = state_.Rect();
        const auto step = state_.RightPress();
        apply(step, before);
        update(textArea());
        if (WhenRightPress)
            WhenRightPress(at);
        return;
    }
    if (event->button() != Qt::LeftButton || !isEnabled())
        return;
    if (QWidget* parent = parentWidget())
        parent->setFocus(Qt::MouseFocusReason);
    const auto step = state_.Press(ToPoint(at), true);
    apply(step, state_.Rect());
    if (!step.pressOutside) {
        update(textArea());
        return;
    }
    // A press outside only reports itself: its owner usually hides the frame in answer, and a
    // hidden frame gets no release.
    endPress();
    if (WhenPressOutside)
        WhenPressOutside(at, event->modifiers());
}

void DRectCtrl::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (state_.IsLeftHeld())
        endPress();
}

void DRectCtrl::ForwardPress(QPoint point)
{
    if (!isEnabled() || state_.HitTest(ToPoint(point)) == rack::Handle::Outside)
        return;
    apply(state_.Press(ToPoint(point), true), state_.Rect());
}

void DRectCtrl::mouseMoveEvent(QMouseEvent* event)
{
    ForwardMove(event->position().toPoint(), event->buttons(), event->modifiers());
}

void DRectCtrl::ForwardMove(QPoint point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // A hidden frame still gets the moves of a press it took; it drags nothing.
    if (!isEnabled() || isHidden())
        return;
    const auto before = state_.Rect();
    apply(state_.Move(ToPoint(point), buttons.testFlag(Qt::LeftButton), Keys(modifiers)), before);
}

void DRectCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        ForwardRelease();
}

void DRectCtrl::ForwardRelease() { endPress(); }

void DRectCtrl::endPress()
{
    const QRect text = textArea();
    apply(state_.Release(), state_.Rect());
    update(text);
}

} // namespace designer
