/*
 * Maps an integer value to a pixel along the longer side and back, and changes it by mouse or
 * keys. ValueToPos serves the painting and PosToValue the mouse; both count from an end margin and
 * run backwards, with the maximum at the low coordinate. A drag lasts from press to release and
 * reports changes through WhenAction and its end through WhenSlideDone. Values set by SetData
 * trigger neither callback.
 */
#include "widgets/CSlider.h"

#include "widgets/ControlConstants.h"
#include "widgets/SliderStepping.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace widgets;

CSlider::CSlider(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::ClickFocus);
}

void CSlider::MinMax(int newMin, int newMax)
{
    if (newMin == min && newMax == max)
        return;
    // Equal ends are ignored and the former range stays. A minimum above the maximum is accepted,
    // which is why the clamp uses Lo and Hi.
    if (newMin != newMax) {
        min = newMin;
        max = newMax;
        value = std::clamp(value, Lo(), Hi());
    }
    update();
}

int CSlider::AddMark(int markValue, const QColor& color)
{
    marks.emplace_back(markValue, color);
    return 0;
}

void CSlider::SetData(const QVariant& v)
{
    const int next = v.toInt();
    if (next == value)
        return;
    value = next;
    update();
}

QVariant CSlider::GetData() const
{
    return value;
}

void CSlider::SetStep(int newStep, bool round)
{
    step = std::max(1, newStep);
    roundToSteps = round;
}

void CSlider::SetFillColor(const QColor& color)
{
    fillColor = color;
    update();
}

int CSlider::ValueToPos(int v) const
{
    const int len = Length();
    if (max == min)
        return len - kSliderEndMargin;
    // The factor is negative, so larger values get smaller positions. With a margin of 5, length
    // 110 and range 0 to 100, value 25 gives 25 * -100 / 100 + 110 - 5 = 80; the maximum lands on
    // 5, the minimum on 105.
    return static_cast<int>(static_cast<long long>(v - min) * (2 * kSliderEndMargin - len) / (max - min)) + len
           - kSliderEndMargin;
}

// A slider of exactly twice the end margin has no travel; the value then stays as it is.
int CSlider::PosToValue(int p) const
{
    const int len = Length();
    const int travel = 2 * kSliderEndMargin - len;
    if (travel == 0)
        return value;
    // Inverse of ValueToPos: with the same numbers, position 80 gives (80 - 110 + 5) * 100 / -100
    // = 25. Points inside the margins fall outside the range and are clamped.
    const long long v = min + static_cast<long long>(p - len + kSliderEndMargin) * (max - min) / travel;
    return static_cast<int>(std::clamp<long long>(v, Lo(), Hi()));
}

void CSlider::UpdateActionRefresh()
{
    if (WhenAction)
        WhenAction();
    update();
}

void CSlider::keyPressEvent(QKeyEvent* event)
{
    if (!editable)
        return; // a read-only bar slider swallows every key
    const int direction = SliderKeyDirection(event->key(), event->modifiers() & Qt::KeypadModifier);
    if (direction == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    const SliderRange range{Lo(), Hi(), step, roundToSteps};
    const int next = direction < 0 ? SliderStepDown(value, range) : SliderStepUp(value, range);
    if (next != value) {
        // Stored before the callbacks run, so they read the new value. A key press is a complete
        // slide, hence both callbacks.
        value = next;
        if (WhenSlideDone)
            WhenSlideDone();
        UpdateActionRefresh();
    }
}

void CSlider::mousePressEvent(QMouseEvent* event)
{
    if (!editable || event->button() != Qt::LeftButton)
        return;
    // The value jumps to the point pressed without WhenAction; the owner hears of it from the
    // release at the latest.
    value = PosToValue(AlongAxis(event->position().toPoint()));
    capturing = true;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    lastMouse = event->position().toPoint();
    update();
}

void CSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!capturing)
        return;
    const int next = PosToValue(AlongAxis(event->position().toPoint()));
    // Several pixels can map to one value, so WhenAction is raised only when the value differs.
    if (next != value) {
        value = next;
        UpdateActionRefresh();
    }
    lastMouse = event->position().toPoint();
}

void CSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (!capturing || event->button() != Qt::LeftButton)
        return;
    // Cleared first, so mouse moves handled while the callback runs no longer change the value.
    capturing = false;
    if (WhenSlideDone)
        WhenSlideDone();
    update();
}

void CSlider::paintEvent(QPaintEvent*)
{
    if (width() <= kSliderMinPaintWidth || height() <= kSliderMinPaintHeight)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int a = ValueToPos(value);
    const int b = ValueToPos(Lo());
    // With min below max the value lies before Lo on the axis, with a reversed range after it, so
    // the two ends are sorted here.
    const int from = std::min(a, b);
    const int extent = std::abs(a - b);
    const int reach = kSliderMarkReach;
    if (IsVertical())
        painter.fillRect(QRect(reach, from, width() - reach, extent), fillColor);
    else
        painter.fillRect(QRect(from, reach, extent, height() - reach), fillColor);
    // Half the mark's base equals the end margin, so a mark at either end of the range still fits:
    // at the maximum it spans 0 to twice the margin.
    const int half = kSliderEndMargin;
    for (const auto& [markValue, color] : marks) {
        const int u = ValueToPos(markValue);
        QPainterPath triangle;
        if (IsVertical()) {
            triangle.moveTo(reach - 1, u);
            triangle.lineTo(0, u - half);
            triangle.lineTo(0, u + half);
        } else {
            triangle.moveTo(u - half, 0);
            triangle.lineTo(u + half, 0);
            triangle.lineTo(u, reach);
        }
        triangle.closeSubpath();
        painter.fillPath(triangle, color);
    }
}
