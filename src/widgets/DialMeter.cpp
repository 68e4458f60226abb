/*
 * Paints a dial and moves its needle toward the last value set. SetData stores the target at once
 * and splits the distance into equal steps; each timer tick runs advance until settleNeedle puts
 * the needle exactly on the value. paintEvent reads the needle and not the value, and angleOf
 * turns both scale marks and needle into angles.
 */
#include "widgets/DialMeter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr int kMaxScaleMarks = 200;

struct DialColours {
    QColor face, scale, peak, needle;
};

DialColours ColoursOf(int type)
{
    switch (type) {
    case 1:
        return {QColor(20, 20, 20), QColor(230, 230, 230), QColor(220, 40, 40), QColor(255, 200, 0)};
    case 2:
        return {QColor(250, 240, 210), QColor(40, 40, 40), QColor(200, 0, 0), QColor(0, 0, 0)};
    default:
        return {QColor(240, 240, 240), QColor(30, 30, 30), QColor(220, 0, 0), QColor(200, 0, 0)};
    }
}
} // namespace

DialMeter::DialMeter(QWidget* parent) : QWidget(parent)
{
    animation.setInterval(kAnimationMs);
    QObject::connect(&animation, &QTimer::timeout, this, [this] { advance(); });
}

// std::clamp needs ordered bounds, and min can lie above max between two setter calls: SetMin(150)
// with max 100 clamps into 100 to 150.
double DialMeter::clamp(double v) const { return std::clamp(v, std::min(min, max), std::max(min, max)); }

void DialMeter::SetMin(double newMin)
{
    min = newMin;
    keepInRange();
}

void DialMeter::SetMax(double newMax)
{
    max = newMax;
    keepInRange();
}

void DialMeter::keepInRange()
{
    // A movement under way was computed for the old range: end it, or its remaining steps would
    // carry the needle past the new range before it snapped back.
    animation.stop();
    stepsLeft = 0;
    value = needle = clamp(value);
    update();
}

void DialMeter::SetData(const QVariant& data)
{
    value = clamp(data.toDouble());
    if (moveSteps <= 1) {
        settleNeedle();
        return;
    }
    stepsLeft = moveSteps;
    // The movement starts from where the needle is now, even in the middle of an earlier one. From
    // 0 to 60 in 30 steps gives 2 per tick.
    needleStep = (value - needle) / moveSteps;
    if (!animation.isActive())
        animation.start();
}

void DialMeter::advance()
{
    // The last step places the needle instead of adding, so rounding errors do not remain: 30
    // steps are 29 additions and one settling.
    if (--stepsLeft <= 0) {
        settleNeedle();
        return;
    }
    needle += needleStep;
    update();
}

void DialMeter::settleNeedle()
{
    animation.stop();
    needle = value;
    update();
}

void DialMeter::SetStep(double scaleStep) { showChanged(step, scaleStep); }

void DialMeter::SetPeak(double threshold) { showChanged(peak, threshold); }

void DialMeter::SetAngleBegin(double begin) { showChanged(angleBegin, begin); }

void DialMeter::SetAngleEnd(double end) { showChanged(angleEnd, end); }

void DialMeter::SetColorType(int type) { showChanged(colorType, type); }

void DialMeter::SetCaption(const QString& text) { showChanged(caption, text); }

QRectF DialMeter::CaptionArea() const
{
    constexpr double kCaptionShare = 0.3;
    return QRectF(0, height() * (1 - kCaptionShare), width(), height() * kCaptionShare);
}

void DialMeter::SetMoveSteps(int steps) { showChanged(moveSteps, steps); }

double DialMeter::angleOf(double v) const
{
    const double span = max - min;
    // An empty range would divide by 0, so it shows the begin angle. With the defaults, 50 of 0 to
    // 100 gives 120 - 80 * 0.5 = 80 degrees.
    const double share = span == 0 ? 0 : (v - min) / span;
    return angleBegin + (angleEnd - angleBegin) * share;
}

void DialMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const DialColours colours = ColoursOf(colorType);
    painter.fillRect(rect(), colours.face);
    const QPointF centre(width() / 2.0, height() * 0.6);
    const double radius = std::max(4.0, std::min(width() / 2.0, height() * 0.55) - 4);
    const auto pointAt = [&centre](double degrees, double r) {
        const double a = degrees * std::numbers::pi / 180.0;
        // y is subtracted because widget coordinates grow downward.
        return QPointF(centre.x() + r * std::cos(a), centre.y() - r * std::sin(a));
    };
    // Peak zone, scale arc and marks.
    if (peak < max) {
        painter.setPen(QPen(colours.peak, 4));
        const double from = angleOf(std::max(peak, min));
        const double to = angleOf(max);
        const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
        // drawArc counts in sixteenths of a degree, and a negative span runs clockwise: a peak of
        // 80 with the defaults goes from 56 to 40 degrees, a span of -256.
        painter.drawArc(box, static_cast<int>(from * 16), static_cast<int>((to - from) * 16));
    }
    painter.setPen(QPen(colours.scale, 1));
    // The test of step comes first because it guards the division and an endless loop; the limit
    // keeps a tiny step from flooding the dial with lines. The tolerance of 1e-9 keeps the mark at
    // max when the summed steps overshoot slightly.
    if (step > 0 && (max - min) / step < kMaxScaleMarks)
        for (double mark = min; mark <= max + 1e-9; mark += step)
            painter.drawLine(pointAt(angleOf(mark), radius * 0.85), pointAt(angleOf(mark), radius));
    painter.drawText(CaptionArea(), Qt::AlignCenter, caption);
    painter.setPen(QPen(colours.needle, 2));
    painter.drawLine(centre, pointAt(angleOf(needle), radius * 0.95));
}
