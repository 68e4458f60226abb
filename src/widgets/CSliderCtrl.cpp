/*
 * Moves a knob over a background picture and converts between its position and an optional value.
 * The given pictures are kept apart from the drawn ones, which are made again from them whenever a
 * picture or the scale changes. Keys and clicks beside the knob go through StepBy, while a drag or
 * a jump goes through PosToValue; ValueToPos and KnobRect lead back to the screen. Data from
 * another thread is queued and reaches the value through ApplyData in the widget's thread.
 */
#include "widgets/CSliderCtrl.h"

#include "base/Log.h"
#include "widgets/SliderStepping.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QThread>

#include <algorithm>
#include <cmath>

using namespace widgets;

namespace {

QImage ScaledPicture(const QImage& source, double scale)
{
    if (source.isNull() || scale == 1.0)
        return source;
    // No side may shrink to 0, which would give a null image: 10 by 1 at a scale of 0.25 becomes 3
    // by 1.
    const auto side = [scale](int length) { return std::max(1, static_cast<int>(std::lround(length * scale))); };
    return source.scaled(side(source.width()), side(source.height()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

CSliderCtrl::CSliderCtrl(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

// Without knob images the style's slider handle gives the size, across the slider's axis.
QSize CSliderCtrl::GetKnobSize() const
{
    if (!knobNormal.isNull())
        return knobNormal.size();
    const int length = style()->pixelMetric(QStyle::PM_SliderLength);
    const int thickness = style()->pixelMetric(QStyle::PM_SliderThickness);
    return IsVertical() ? QSize(thickness, length) : QSize(length, thickness);
}

void CSliderCtrl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    shown = true;
}

void CSliderCtrl::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    shown = false;
}

void CSliderCtrl::MinMax(int newMin, int newMax)
{
    if (newMin == min && newMax == max)
        return;
    min = newMin;
    max = newMax;
    // A missing value stays missing; a new range alone does not make the knob appear.
    if (value)
        value = std::clamp(*value, Lo(), Hi());
    update();
}

int CSliderCtrl::SetBackImages(const QImage& normal, const QImage& hot)
{
    // A null normal picture is refused and the former pictures stay. A null hot picture is
    // replaced by the normal one.
    if (normal.isNull())
        return -1;
    backNormalSource = normal;
    backHotSource = hot.isNull() ? normal : hot;
    scaleBack();
    return 0;
}

int CSliderCtrl::SetKnobImages(const QImage& normal, const QImage& hot)
{
    if (normal.isNull())
        return -1;
    knobNormalSource = normal;
    knobHotSource = hot.isNull() ? normal : hot;
    scaleKnob();
    return 0;
}

void CSliderCtrl::ScalePictures(double scale)
{
    if (scale <= 0 || scale == pictureScale)
        return;
    // Scaling starts from the given pictures each time, so repeated zooming does not add up
    // losses.
    pictureScale = scale;
    if (!backNormalSource.isNull())
        scaleBack();
    if (!knobNormalSource.isNull())
        scaleKnob();
}

void CSliderCtrl::scaleBack()
{
    backNormal = ScaledPicture(backNormalSource, pictureScale);
    backHot = ScaledPicture(backHotSource, pictureScale);
    // The background sets the widget's size, and with it the knob's travel and the orientation.
    setFixedSize(backNormal.size());
    update();
}

void CSliderCtrl::scaleKnob()
{
    knobNormal = ScaledPicture(knobNormalSource, pictureScale);
    knobHot = ScaledPicture(knobHotSource, pictureScale);
    update();
}

void CSliderCtrl::SetStep(int newStep, bool round)
{
    step = std::max(1, newStep);
    roundToSteps = round;
}

void CSliderCtrl::SetData(const QVariant& v)
{
    if (QThread::currentThread() != thread()) {
        if (shown)
            base::WriteLogLine("CSliderCtrl::SetData: CheckForMainThread: No Main THread");
        // The value is captured by copy because the caller has returned by the time this runs. It
        // is clamped to the range in force then, not at the time of the call.
        QMetaObject::invokeMethod(this, [this, v] { ApplyData(v); }, Qt::QueuedConnection);
        return;
    }
    ApplyData(v);
}

void CSliderCtrl::ApplyData(const QVariant& v)
{
    // An invalid or null variant clears the value, and the knob disappears.
    std::optional<int> next;
    if (v.isValid() && !v.isNull())
        next = std::clamp(v.toInt(), Lo(), Hi());
    if (next == value)
        return;
    value = next;
    update();
}

QVariant CSliderCtrl::GetData() const
{
    return value ? QVariant(*value) : QVariant();
}

int CSliderCtrl::Travel() const
{
    const QSize knob = GetKnobSize();
    // The number of pixels the knob's leading edge can move, so the knob never leaves the ends of
    // the slider.
    return IsVertical() ? height() - knob.height() : width() - knob.width();
}

std::optional<int> CSliderCtrl::ValueToPos(std::optional<int> v) const
{
    if (!v)
        return std::nullopt;
    if (min == max)
        return 0;
    // Counts from the maximum at position 0. With a range of 0 to 100 and a travel of 200, value
    // 75 gives (75 - 100) * 200 / (0 - 100) = 50.
    return static_cast<int>(static_cast<long long>(std::clamp(*v, Lo(), Hi()) - max) * Travel() / (min - max));
}

std::optional<QRect> CSliderCtrl::KnobRect() const
{
    const std::optional<int> pos = ValueToPos(value);
    if (!pos)
        return std::nullopt;
    const QSize knob = GetKnobSize();
    const QPoint at = IsVertical() ? QPoint((width() - knob.width()) / 2, *pos)
                                   : QPoint(*pos, (height() - knob.height()) / 2);
    return QRect(at, knob);
}

// Without travel (knob as long as the slider) every point means the maximum.
int CSliderCtrl::PosToValue(int p) const
{
    const int travel = Travel();
    if (travel == 0)
        return std::clamp(max, Lo(), Hi());
    // The point stands for the knob's middle, hence half its extent comes off. With the numbers
    // above and a knob of 20, point 60 gives 100 + (60 - 10) * -100 / 200 = 75.
    const long long v = max + static_cast<long long>(p - KnobExtent() / 2) * (min - max) / travel;
    return static_cast<int>(std::clamp<long long>(v, Lo(), Hi()));
}

void CSliderCtrl::UpdateActionRefresh()
{
    if (WhenAction)
        WhenAction();
    update();
}

void CSliderCtrl::StepBy(int direction)
{
    const SliderRange range{Lo(), Hi(), step, roundToSteps};
    const int next = direction < 0 ? SliderStepDown(value, range) : SliderStepUp(value, range);
    if (value == next)
        return;
    value = next;
    if (WhenSlideDone)
        WhenSlideDone();
    UpdateActionRefresh();
}

void CSliderCtrl::keyPressEvent(QKeyEvent* event)
{
    const int direction = SliderKeyDirection(event->key(), event->modifiers() & Qt::KeypadModifier);
    if (!editable || direction == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    StepBy(direction);
}

void CSliderCtrl::mousePressEvent(QMouseEvent* event)
{
    if (!editable || event->button() != Qt::LeftButton)
        return;
    // Respects an owner who has taken click focus away through the focus policy.
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    const int p = AlongAxis(event->position().toPoint());
    const std::optional<int> knob = ValueToPos(value);
    if (knob && *knob <= p && p < *knob + KnobExtent()) {
        dragging = true;
        // Keeps the knob from jumping under the mouse: with the knob at 50, extent 20 and a press
        // at 65, the offset is -5, so the first move still asks for point 60 and the value stays
        // 75.
        dragOffset = KnobExtent() / 2 + *knob - p;
    } else if (knob && !jump) {
        // Up means a larger value. It lies before the knob in a normal range, but after it when
        // min is above max.
        const bool up = (p < *knob && min < max) || (p > *knob && min > max);
        StepBy(up ? 1 : -1);
    } else {
        // Reached with jump on, or while no value exists yet. This does not start a drag, so the
        // slide is reported as done at once.
        value = PosToValue(p);
        if (WhenSlideDone)
            WhenSlideDone();
        UpdateActionRefresh();
        dragOffset = 0;
    }
    update();
}

void CSliderCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging)
        return;
    const int next = PosToValue(dragOffset + AlongAxis(event->position().toPoint()));
    if (next != value) {
        value = next;
        UpdateActionRefresh();
    }
}

void CSliderCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a drag is finished here; steps and jumps have already reported theirs on the press.
    if (!dragging || event->button() != Qt::LeftButton)
        return;
    dragging = false;
    if (WhenSlideDone)
        WhenSlideDone();
    update();
}

void CSliderCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage& back = IsHot() ? backHot : backNormal;
    // Plain red stands in while there is no background picture.
    if (back.isNull())
        painter.fillRect(rect(), QColor(255, 0, 0));
    else
        painter.drawImage(0, 0, back);
    if (const std::optional<QRect> at = KnobRect()) {
        const QImage& knob = IsHot() ? knobHot : knobNormal;
        if (!knob.isNull()) {
            painter.drawImage(at->topLeft(), knob);
        } else {
            // Without a knob picture the style draws a button bevel in the rectangle that
            // GetKnobSize took from the style's metrics.
            QStyleOptionButton option;
            option.initFrom(this);
            option.rect = *at;
            style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
        }
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
