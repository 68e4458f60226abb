/*
 * Turns mouse, wheel and key input into changes of one value and paints that value as a bar with
 * marks and text. The input handlers choose a step size and a target, MoveTowards goes one step
 * closer, and SetValue clamps, snaps to the step table and works out the filled fraction. Recalc
 * then turns the fraction into pixel lengths and text, which the paint methods only read.
 * LayoutMeter places the bar beside the mark strip and ends in Recalc, so a new size, style,
 * direction or set of marks goes through it. A nonzero pressCount marks a mouse repeat in progress
 * and holds off keys and wheel.
 */
#include "widgets/CMeter.h"

#include "widgets/ControlConstants.h"
#include "widgets/RegisteredStyles.h"
#include "widgets/ValueText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>

using namespace widgets;

CMeter::Mark::Mark(double value, const QString& text, const QColor& color)
    : color(color), text(text), value(value)
{
}

namespace {

CMeter::Style PaletteStyle()
{
    const QPalette palette = QApplication::palette();
    return CMeter::Style{palette.color(QPalette::Button), palette.color(QPalette::ButtonText), QColor(0, 0, 255),
                         QColor(255, 0, 0), kMeterDefaultMarkSize};
}

} // namespace

// Meters keep a pointer to it, so a change of the skin rebuilds it in place.
const CMeter::Style& CMeter::StyleDefault()
{
    static Style style = [] {
        // The callback needs no capture because style is static; it assigns to the same object, so
        // pointers held by meters stay valid.
        RegisterControlStyle([] { style = PaletteStyle(); });
        return PaletteStyle();
    }();
    return style;
}

// fontMetrics is built from meterFont, so meterFont must stay declared before it in the class.
CMeter::CMeter(double min, double max, bool vertical, bool reversed, QWidget* parent)
    : QWidget(parent), min(min), max(max), value(min), fontMetrics(meterFont)
{
    flags = (vertical ? kVertical : 0u) | (reversed ? kReversed : 0u) | kShowText | kClickStepping;
    // The table is kept non-empty from the start, because its size is a divisor in the even step
    // calculations.
    steps = {max};
    marks.emplace_back(0, QString(), QColor(255, 0, 0));
    // LayoutMeter reads markSize through this pointer, so it has to be set before the first
    // layout.
    style = &StyleDefault();
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::ClickFocus);
    repeatTimer.setInterval(kMeterRepeatIntervalMs);
    QObject::connect(&repeatTimer, &QTimer::timeout, this, [this] {
        // The press started the timer with the longer-lived setting kMeterRepeatDelayMs, which
        // replaced the interval; the first tick puts the repeat interval back for the ticks that
        // follow.
        repeatTimer.setInterval(kMeterRepeatIntervalMs);
        LeftRepeat(lastMouse);
    });
    LayoutMeter();
    SetValue((max - min) * 0.5);
}

CMeter& CMeter::SetRange(double newMin, double newMax)
{
    min = newMin;
    max = newMax;
    // std::clamp needs its lower bound first, so the ends are ordered here in case min is above
    // max.
    value = std::clamp(value, std::min(min, max), std::max(min, max));
    Recalc();
    update(); // the marks stand elsewhere on the new scale
    return *this;
}

// A range without span has no share to show: the bar stays empty.
double CMeter::ShareOf(double x) const
{
    return max != min ? (x - min) / (max - min) : 0.0;
}

CMeter& CMeter::SetValue(double x)
{
    // What is on display is noted first, since the code below overwrites all three.
    const double shownValue = value;
    const double shownFraction = fraction;
    const int shownIndex = stepIndex;
    // A NaN fails this comparison and starts from min instead of reaching the bar lengths.
    double c = x > min ? x : min;
    if (!(max > c))
        c = max;
    value = c;
    // Keeps the position before snapping. With steps 0, 50 and 100 and a move of 20 from 50, the
    // value stays 50 while travel goes to 70 and 90, and then on to 100; starting each move from
    // the snapped value would never leave 50.
    travel = c;
    if (HasFlag(kUseSteps)) {
        // The search runs down from the last step and takes the first one not above c, so the
        // table must be ascending. With steps 10, 20 and 40, c = 25 gives index 1 and value 20; c
        // = 5 gives index -1 and the value min.
        int i = StepCount() - 1;
        while (i >= 0 && !(c >= steps[static_cast<size_t>(i)]))
            --i;
        stepIndex = i;
        if (i >= 0) {
            value = steps[static_cast<size_t>(i)];
            // Even steps fill equal shares whatever their values: index 1 of 3 steps fills two
            // thirds, while on a scale of 0 to 100 the value 20 would fill one fifth.
            fraction = HasFlag(kEvenSteps) ? double(i + 1) / StepCount() : ShareOf(value);
        } else {
            value = min;
            fraction = 0;
        }
    } else {
        fraction = ShareOf(c);
    }
    // A live value that did not move costs nothing more: nothing to lay out or repaint.
    if (value == shownValue && fraction == shownFraction && stepIndex == shownIndex)
        return *this;
    // Both copies must be taken before Recalc replaces the lengths and the text they are compared
    // with.
    const QSize filled = GetFilled();
    const QString shownText = text;
    Recalc();
    // A level that moves by less than a pixel, without text or with the same text, looks the same.
    if (GetFilled() != filled || text != shownText)
        update();
    return *this;
}

CMeter& CMeter::SetData(const QVariant& v)
{
    // A variant that cannot be converted yields 0, which is then clamped like any other value.
    return SetValue(v.toDouble());
}

QVariant CMeter::GetData() const
{
    return value;
}

CMeter& CMeter::SetMode(int newMode)
{
    mode = newMode;
    return *this;
}

CMeter& CMeter::SetStyle(const Style& s)
{
    // Only the address is kept, so the caller's style must live as long as the meter uses it.
    style = &s;
    LayoutMeter();
    return *this;
}

CMeter& CMeter::ShowText(bool on)
{
    return SetFlag(kShowText, on);
}

CMeter& CMeter::EvenSteps(bool on)
{
    // The flag alone does not change the bar; sending the same value through SetValue works out
    // the fraction under the new rule.
    SetFlag(kEvenSteps, on);
    return SetValue(value);
}

CMeter& CMeter::UseSteps(bool on)
{
    SetFlag(kUseSteps, on);
    return SetValue(value);
}

CMeter& CMeter::SetSteps(const std::vector<double>& table, bool reverse)
{
    if (&table != &steps)
        steps = table;
    if (steps.empty())
        steps = {max};
    // Turns a descending table into the ascending order that the search in SetValue relies on.
    if (reverse)
        std::reverse(steps.begin(), steps.end());
    LayoutMeter();
    return *this;
}

CMeter& CMeter::SetVertical(bool on)
{
    SetFlag(kVertical, on);
    LayoutMeter();
    return *this;
}

CMeter& CMeter::SetMarks(std::vector<Mark> newMarks)
{
    marks = std::move(newMarks);
    LayoutMeter();
    update();
    return *this;
}

// Blocks user input only; SetValue still moves the meter from code.
CMeter& CMeter::SetEditable(bool on)
{
    editable = on;
    return *this;
}

CMeter& CMeter::SetFlag(unsigned flag, bool on)
{
    // The exclusive or with the old flags finds bits that really changed, so setting the text flag
    // twice costs nothing. Other flags get no layout or repaint here; that is left to the caller,
    // as in SetVertical.
    const unsigned before = flags;
    flags = on ? (flags | flag) : (flags & ~flag);
    // The value text is only kept while it is shown.
    if ((before ^ flags) & kShowText) {
        Recalc();
        update();
    }
    return *this;
}

// In this mode ValueToPos takes and PosToValue returns a step index instead of a value, so callers
// must check the mode before using either.
bool CMeter::IsEvenStepMode() const
{
    return HasFlag(kUseSteps) && HasFlag(kEvenSteps);
}

// Accepts indexes outside the table: -1, the position before the first step, gives min, and an
// index past the last step gives max.
double CMeter::ValueOfIndex(int index) const
{
    if (index < 0)
        return min;
    if (index < StepCount())
        return steps[static_cast<size_t>(index)];
    return max;
}

CMeter& CMeter::SetFontHeight(int height)
{
    if (height > 0) {
        meterFont.setPixelSize(height);
        // QFontMetrics describes the font as it was when built and does not follow later changes
        // to meterFont.
        fontMetrics = QFontMetrics(meterFont);
        textSize = QSize(); // measured again with the new font
    }
    Recalc();
    LayoutMeter();
    update();
    return *this;
}

void CMeter::Recalc()
{
    recalcText();
    // The empty part is the remainder, so the rounding leaves no gap: a width of 101 at fraction
    // 0.5 gives 50 and 51. Both axes are computed whatever the direction.
    filledWidth = static_cast<int>(width() * fraction);
    emptyWidth = width() - filledWidth;
    filledHeight = static_cast<int>(height() * fraction);
    emptyHeight = height() - filledHeight;
}

// Formatting and measuring the text is most of a live value's cost: a meter without text (the
// level meters, the meter bridge) does neither, and a text that did not change is not measured
// again.
void CMeter::recalcText()
{
    if (!HasFlag(kShowText)) {
        text.clear();
        textSize = QSize();
        return;
    }
    QString next = FormatValueText(value);
    // The validity check matters after a font change, when the same text needs a new size.
    if (next == text && textSize.isValid())
        return;
    text = std::move(next);
    textSize = QSize(fontMetrics.horizontalAdvance(text), fontMetrics.height());
}

void CMeter::LayoutMeter()
{
    // Starts from zero so that a change of direction or the removal of all marks leaves no old
    // offset behind. Vertical meters reserve the strip at the left, horizontal ones at the top.
    barX = barY = markBaseH = markBaseV = 0;
    if (!marks.empty()) {
        if (HasFlag(kVertical))
            barX = markBaseV = style->markSize;
        else
            barY = markBaseH = style->markSize;
    }
    Recalc();
}

int CMeter::ValueToPos(double x) const
{
    const double w = width();
    const double h = height();
    double t = 0;
    // Index i stands at the end of its share, hence the added 1: of 4 steps over 200 pixels, index
    // 1 lies 100 pixels from the start.
    if (IsEvenStepMode())
        t = (x + 1) / StepCount();
    else
        t = ShareOf(x);
    double pos = 0;
    if (HasFlag(kVertical))
        pos = HasFlag(kReversed) ? t * h : h - t * h;
    else
        pos = HasFlag(kReversed) ? w - t * w : t * w;
    return static_cast<int>(std::floor(pos));
}

double CMeter::PosToValue(QPoint p) const
{
    // A widget without size would otherwise cause a division by zero below.
    const double w = std::max(1, width());
    const double h = std::max(1, height());
    const bool vertical = HasFlag(kVertical);
    const bool reversed = HasFlag(kReversed);
    const double length = vertical ? h : w;
    double d = 0;
    if (vertical)
        d = reversed ? p.y() : h - p.y();
    else
        d = reversed ? w - p.x() : p.x();
    // Inverse of ValueToPos: 100 pixels along a length of 200 with 4 steps give 100 * 4 / 200 - 1
    // = index 1.
    if (IsEvenStepMode())
        return d * StepCount() / length - 1;
    return min + d * (max - min) / length;
}

void CMeter::SetFromPoint(QPoint p)
{
    double v = PosToValue(p);
    if (IsEvenStepMode())
        v = ValueOfIndex(static_cast<int>(v));
    SetValue(v);
}

namespace {

// One step from current towards target; a step that would pass the target lands on it.
template <typename T>
T StepTowards(T current, T target, T step, bool& passed)
{
    const bool up = target > current;
    const T next = up ? current + step : current - step;
    // Landing exactly on the target does not count as passing it: from 9 towards 10 a step of 3
    // passes, a step of 1 does not.
    passed = up ? next > target : next < target;
    return passed ? target : next;
}

} // namespace

// Key and wheel steps stop at their target without blocking later keys; only a held mouse
// button counts its repeats.
bool CMeter::MoveTowards(double target, bool byMouse)
{
    bool passed = false;
    double next = 0;
    if (IsEvenStepMode()) {
        const int t = static_cast<int>(std::floor(target));
        if (stepIndex == t)
            return false;
        // SetValue looks the index up again from the value. With steps 10, 20, 30 and 40 on a
        // scale to 100, index 4 becomes the value 100, and the index ends up as 3.
        stepIndex = StepTowards(stepIndex, t, indexStep, passed);
        next = ValueOfIndex(stepIndex);
    } else {
        // Compared with travel, not value, because a snapped value may lag behind the position
        // already reached.
        if (target == travel)
            return false;
        next = StepTowards(travel, target, step, passed);
    }
    // Starts the count towards the faster speeds again once the pointer is reached. It stays
    // nonzero so that the release does not take the press for a short click.
    if (passed && byMouse)
        pressCount = 1;
    SetValue(next);
    // True means a step was made, even if snapping left the value as it was, so WhenAction can run
    // without a visible change.
    return true;
}

bool CMeter::HandleKey(int key, Qt::KeyboardModifiers modifiers, int repeat)
{
    step = kMeterKeyStepUnit * repeat;
    indexStep = repeat;
    if (modifiers & Qt::ShiftModifier) {
        indexStep = 2 * repeat;
        step = kMeterLargeStepFactor * kMeterKeyStepUnit * repeat;
    }
    // Multiplies on top of Shift: with a repeat of 1, Shift and a page key move 2 * 2 = 4 indexes.
    if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
        indexStep *= 2;
        step *= kMeterLargeStepFactor;
    }
    const bool keypad = (modifiers & Qt::KeypadModifier) != 0;
    const bool towardsMin = key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_PageUp
                            || (key == Qt::Key_Plus && keypad);
    const bool towardsMax = key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_PageDown
                            || (key == Qt::Key_Minus && keypad);
    if (!towardsMin && !towardsMax)
        return false;
    const bool even = IsEvenStepMode();
    // In even step mode the target is an index: 0 is the first step, and StepCount() is one past
    // the last, which ValueOfIndex maps to max.
    const double target = towardsMin ? (even ? 0.0 : min) : (even ? double(StepCount()) : max);
    if (MoveTowards(target, false) && WhenAction)
        WhenAction();
    return true;
}

void CMeter::keyPressEvent(QKeyEvent* event)
{
    // Keys the meter does not use, or cannot use now, go to the base class so that a parent can
    // handle them.
    if (!editable || pressCount != 0 || !HandleKey(event->key(), event->modifiers(), std::max(1, event->count())))
        QWidget::keyPressEvent(event);
}

void CMeter::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (!editable || pressCount != 0 || delta == 0) { // a sideways wheel gives no vertical turn
        event->ignore();
        return;
    }
    if (delta <= 0)
        HandleKey(Qt::Key_Up, event->modifiers(), -delta / kMeterWheelUnit);
    else
        HandleKey(Qt::Key_Down, event->modifiers(), delta / kMeterWheelUnit);
    event->accept();
}

void CMeter::mousePressEvent(QMouseEvent* event)
{
    if (!editable || event->button() != Qt::LeftButton)
        return;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    lastMouse = event->position().toPoint();
    // The press itself moves nothing; either the first tick or the release makes the first step.
    repeatTimer.start(kMeterRepeatDelayMs);
}

void CMeter::mouseMoveEvent(QMouseEvent* event)
{
    // Only the point is stored; the next timer tick aims at it, so a held button follows the
    // pointer.
    lastMouse = event->position().toPoint();
}

void CMeter::LeftRepeat(QPoint p)
{
    ++pressCount;
    const double span = max - min;
    // Each press starts slow. Between the two thresholds the step sizes keep their last setting,
    // so nothing is assigned on the other repeats.
    if (pressCount == 1) {
        step = span / kMeterRepeatDivisor;
        indexStep = 1;
    } else if (pressCount == kMeterSecondSpeedRepeat) {
        step = kMeterSecondSpeedFactor * span / kMeterRepeatDivisor;
        indexStep = 2;
    } else if (pressCount == kMeterThirdSpeedRepeat) {
        step = kMeterThirdSpeedFactor * span / kMeterRepeatDivisor;
        indexStep = 3;
    }
    if (MoveTowards(PosToValue(p), true) && WhenAction)
        WhenAction();
}

void CMeter::mouseReleaseEvent(QMouseEvent* event)
{
    if (!editable || event->button() != Qt::LeftButton)
        return;
    repeatTimer.stop();
    // No tick has come yet, so this was a short click: with Ctrl the value jumps to the point,
    // otherwise it moves one step towards it.
    if (pressCount == 0) {
        if (event->modifiers() & Qt::ControlModifier) {
            SetFromPoint(event->position().toPoint());
            if (WhenAction)
                WhenAction();
        } else {
            LeftRepeat(event->position().toPoint());
        }
    }
    // Must come last, as LeftRepeat has just raised the count; left nonzero, it would block keys
    // and wheel and start the next press at a later speed stage.
    pressCount = 0;
}

void CMeter::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    update();
}

void CMeter::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void CMeter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The pixel lengths are derived from the widget's size and would be out of date without this.
    LayoutMeter();
}

void CMeter::PaintBar(QPainter& painter) const
{
    const int w = width();
    const int h = height();
    QRect filled;
    QRect empty;
    if (HasFlag(kVertical)) {
        if (!HasFlag(kReversed)) {
            empty = QRect(barX, barY, w, emptyHeight);
            filled = QRect(barX, barY + emptyHeight, w, filledHeight);
        } else {
            filled = QRect(barX, barY, w, filledHeight);
            empty = QRect(barX, barY + filledHeight, w, emptyHeight);
        }
    } else if (!HasFlag(kReversed)) {
        filled = QRect(barX, barY, filledWidth, h);
        empty = QRect(barX + filledWidth, barY, emptyWidth, h);
    } else {
        empty = QRect(barX, barY, emptyWidth, h);
        filled = QRect(barX + emptyWidth, barY, filledWidth, h);
    }
    painter.fillRect(empty, style->face);
    if (mode == 0 || mode == 1) {
        painter.fillRect(filled, style->colorA);
        return;
    }
    // The gradient starts where the bar starts; mode 2 spreads it over the whole control so a
    // colour keeps its place, other modes over the filled part only.
    const QRect span = mode == 2 ? rect().translated(barX, barY) : filled;
    QPointF start;
    QPointF end;
    if (HasFlag(kVertical)) {
        const bool reversed = HasFlag(kReversed);
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach its outer
        // edge.
        start = QPointF(0, reversed ? span.top() : span.bottom() + 1);
        end = QPointF(0, reversed ? span.bottom() + 1 : span.top());
    } else {
        const bool reversed = HasFlag(kReversed);
        start = QPointF(reversed ? span.right() + 1 : span.left(), 0);
        end = QPointF(reversed ? span.left() : span.right() + 1, 0);
    }
    // At fraction 0.5, mode 2 ends the filled part in an even mix of both colours, while the other
    // gradient modes end it in colorB.
    QLinearGradient gradient(start, end);
    gradient.setColorAt(0, style->colorA);
    gradient.setColorAt(1, style->colorB);
    painter.fillRect(filled, gradient);
}

void CMeter::PaintMarks(QPainter& painter) const
{
    if (marks.empty())
        return;
    const int w = width();
    const int h = height();
    const bool vertical = HasFlag(kVertical);
    painter.fillRect(vertical ? QRect(0, 0, barX, h) : QRect(0, 0, w, barY), style->face);
    const QFontMetrics& metrics = fontMetrics;
    const int th = metrics.height();
    painter.setFont(meterFont);
    for (const Mark& mark : marks) {
        // In even step mode a mark's value is a step index, so comparing it with min and max would
        // make no sense.
        if (!IsEvenStepMode() && !(min <= mark.value && mark.value <= max))
            continue;
        const int c = ValueToPos(mark.value);
        QPainterPath triangle;
        if (vertical) {
            const int half = markBaseV >> 1;
            triangle.moveTo(barX, c);
            triangle.lineTo(0, c - half);
            triangle.lineTo(0, c + half);
        } else {
            const int half = markBaseH >> 1;
            triangle.moveTo(c, barY);
            triangle.lineTo(c - half, 0);
            triangle.lineTo(c + half, 0);
        }
        triangle.closeSubpath();
        painter.fillPath(triangle, mark.color);
        const QString label = mark.text.isEmpty() ? FormatValueText(mark.value) : mark.text;
        painter.setPen(palette().color(QPalette::WindowText));
        if (vertical) {
            // Keeps labels at the ends inside the widget. With th = 12 and h = 100, a mark at 50
            // has its label centred from 44, one at 2 starts it at 2, and one at 97 starts it at
            // 85.
            const int o = c < th / 2 ? 0 : (h - c < th / 2 ? th : th / 2);
            painter.drawText(QPoint(barX, c - o + metrics.ascent()), label);
        } else {
            const int o = c < th / 2 ? th : (w - c < th / 2 ? 0 : th / 2);
            // The shift and rotation must not carry over to the marks that follow.
            painter.save();
            painter.translate(c + o, barY);
            painter.rotate(270);
            painter.drawText(QPoint(0, metrics.ascent()), label);
            painter.restore();
        }
    }
}

void CMeter::PaintText(QPainter& painter) const
{
    if (!HasFlag(kShowText))
        return;
    const int w = width();
    const int h = height();
    const int tw = textSize.width();
    const int th = textSize.height();
    // Used when the text does not fit: it starts at the left edge, so its beginning stays
    // readable.
    QPoint at(2, barY + h / 2 - th / 2);
    if (w >= tw && h >= th)
        at = QPoint(w / 2 + barX - tw / 2, h / 2 + barY - th / 2);
    painter.setFont(meterFont);
    painter.setPen(style->text);
    // drawText expects the baseline, so the ascent is added to the top of the text.
    painter.drawText(QPoint(at.x(), at.y() + fontMetrics.ascent()), text);
}

void CMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The order matters: the bar may reach into areas that marks and labels cover, and the value
    // text goes on top of both.
    PaintBar(painter);
    PaintMarks(painter);
    PaintText(painter);
    if (hasFocus()) {
        // Smoothing would blur the one-pixel dotted focus line.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline extends one pixel beyond the rectangle's width and height, so both
        // are reduced to keep it visible.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
