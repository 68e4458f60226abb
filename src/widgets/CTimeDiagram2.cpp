/*
 * Plots curves of integer samples that move left as new ones arrive at the right edge.
 * SetCurveCount has to come first. In time mode 1 AddValue only stores a pending value, and each
 * timer tick appends one sample per curve; otherwise AddValue appends directly. Each sample keeps
 * its raw value along with a scaled height, which LayoutPlot renews when the plot's height
 * changes. Changes set a dirty flag, and paintEvent renders the picture again only when it is set.
 */
#include "widgets/CTimeDiagram2.h"

#include "widgets/ControlConstants.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cstdlib>

using namespace widgets;

// A range without span maps every value onto the base line.
int CTimeDiagram2::Curve::Scale(int v) const
{
    if (max == min)
        return 0;
    // The height above the base line: in a plot 100 high with range 0 to 50, value 20 gives 40.
    // Values outside the range are not clamped.
    return static_cast<int>(static_cast<long long>(v - min) * plotHeight / (max - min));
}

void CTimeDiagram2::Curve::Add(int v)
{
    // Room for at least one sample per plot column, even if the plot is wider than the capacity.
    // The trim comes before the push, so the history can hold one entry more than this.
    const size_t keep = static_cast<size_t>(std::max({capacity, plotWidth, 0}));
    if (history.size() > keep)
        history.resize(keep);
    // Newest first: index 0 is the latest sample, and DrawCurves relies on this order.
    history.push_front({v, Scale(v)});
}

CTimeDiagram2::CTimeDiagram2(QWidget* parent) : QWidget(parent), timerMs(-kTimeDiagramDefaultTimerMs)
{
    // Tells Qt not to clear the widget first; paintEvent keeps its side by filling the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QObject::connect(&timer, &QTimer::timeout, this, [this] { Tick(); });
}

int CTimeDiagram2::SetCurveCount(int n)
{
    // The number of curves can be set once; later calls return -1 and change nothing.
    if (curvesCreated)
        return -1;
    if (n < 1)
        return -2;
    Curve curve;
    curve.mode = mode;
    curve.capacity = kTimeDiagramCapacity;
    curves.assign(static_cast<size_t>(n), curve);
    pending.assign(static_cast<size_t>(n), 0);
    // Gives the new curves their plot size, which Add needs for scaling.
    LayoutPlot();
    update();
    if (timeMode == 1)
        RestartTimer();
    else
        timer.stop();
    curvesCreated = true;
    return 0;
}

int CTimeDiagram2::SetCurve(int i, const QColor& color, int width, int min, int max)
{
    if (!IsValidCurve(i))
        return -1;
    Curve& curve = curves[static_cast<size_t>(i)];
    curve.color = color;
    curve.lineWidth = width;
    curve.min = min;
    curve.max = max;
    curve.capacity = kTimeDiagramCapacity;
    return 0;
}

int CTimeDiagram2::GetCurveRange(int i, int& min, int& max) const
{
    if (!IsValidCurve(i))
        return -1;
    min = curves[static_cast<size_t>(i)].min;
    max = curves[static_cast<size_t>(i)].max;
    return 0;
}

int CTimeDiagram2::AddValue(int i, int value)
{
    if (!curvesCreated)
        return -1;
    if (!IsValidCurve(i))
        return -2;
    if (timeMode == 1) {
        // The last value before a tick wins; earlier ones of the same interval are dropped.
        pending[static_cast<size_t>(i)] = value;
        return 0;
    }
    curves[static_cast<size_t>(i)].Add(value);
    Invalidate();
    return 0;
}

int CTimeDiagram2::SetMode(int newMode)
{
    for (Curve& curve : curves)
        curve.mode = newMode;
    Invalidate();
    return 0;
}

int CTimeDiagram2::SetTimeMode(int m)
{
    if (m == 0)
        timer.stop();
    else if (m == 1)
        RestartTimer();
    else
        return -1;
    timeMode = m;
    return 0;
}

int CTimeDiagram2::SetTimerMs(int ms)
{
    // Widened before taking the absolute value, since the lowest int has no positive counterpart.
    // The sign of the argument is ignored.
    const long long a = std::llabs(static_cast<long long>(ms));
    if (a < kTimeDiagramMinTimerMs)
        return -1;
    if (a > kTimeDiagramMaxTimerMs)
        return -2;
    // The interval is stored negated, and RestartTimer turns it back.
    timerMs = -static_cast<int>(a);
    if (timeMode == 1)
        RestartTimer();
    return 0;
}

void CTimeDiagram2::RestartTimer()
{
    timer.start(-timerMs);
}

void CTimeDiagram2::Tick()
{
    for (size_t i = 0; i < curves.size(); ++i) {
        curves[i].Add(pending[i]);
        // A curve that gets no value before the next tick falls to its minimum, the base line,
        // instead of repeating its last value.
        pending[i] = curves[i].min;
    }
    Invalidate();
}

void CTimeDiagram2::Invalidate()
{
    dirty = true;
    update();
}

int CTimeDiagram2::PlotHeightFor(int h) const
{
    return std::max(h - 2 * kTimeDiagramBorder, 0);
}

void CTimeDiagram2::LayoutPlot()
{
    plotWidth = std::max(width() - 2 * kTimeDiagramBorder, 0);
    plotHeight = PlotHeightFor(height());
    for (Curve& curve : curves) {
        curve.plotWidth = plotWidth;
        // The scaled heights depend on the plot's height alone, so a change of width needs no new
        // scaling.
        if (curve.plotHeight == plotHeight)
            continue;
        curve.plotHeight = plotHeight;
        for (Entry& entry : curve.history)
            entry.y = curve.Scale(entry.value);
    }
    dirty = true;
}

void CTimeDiagram2::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutPlot();
}

void CTimeDiagram2::DrawBackground(QPainter& painter, int w, int h)
{
    painter.fillRect(0, 0, w, h, Qt::white);
    // Darkens with the distance from a light spot up and left of the centre.
    QRadialGradient shade(QPointF(w / 4.0, h / 4.0), std::max(w, 1));
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 100));
    shade.setSpread(QGradient::PadSpread);
    painter.fillRect(0, 0, w, h, shade);
}

void CTimeDiagram2::DrawCurves(QPainter& painter) const
{
    for (const Curve& curve : curves) {
        const int n = std::min(curve.plotWidth, static_cast<int>(curve.history.size()));
        if (n <= 1)
            continue;
        const int H = curve.plotHeight;
        // Aligns the samples to the right: 30 samples in a plot 100 wide occupy x = 70 to 99, the
        // newest at 99.
        const int x0 = curve.plotWidth - n;
        // Turns heights above the base line into painter coordinates, which grow downwards.
        auto Y = [&](int k) { return H - curve.history[static_cast<size_t>(k)].y; };
        painter.setPen(QPen(curve.color, curve.lineWidth));
        int x = x0;
        // Runs from the oldest shown sample to the newest. Mode 0 drops a line from each sample to
        // the base line, mode 1 joins neighbours, and other modes draw a short dash per sample.
        for (int k = n - 1; k >= 0; --k, ++x) {
            if (curve.mode == 0)
                painter.drawLine(x, Y(k), x, H);
            else if (curve.mode == 1) {
                // The newest sample has no right neighbour to join.
                if (k > 0)
                    painter.drawLine(x, Y(k), x + 1, Y(k - 1));
            } else
                painter.drawLine(x, Y(k), x + 1, Y(k) + 1);
        }
    }
}

void CTimeDiagram2::DrawPicture(QImage& image) const
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawBackground(painter, image.width(), image.height());
    DrawCurves(painter);
}

void CTimeDiagram2::paintEvent(QPaintEvent*)
{
    if (dirty) {
        picture = QImage(std::max(width(), 0), std::max(height(), 0), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        // A widget without width or height gives a null image, on which no painter can work.
        if (!picture.isNull())
            DrawPicture(picture);
        // Until the next change, repaints such as those after being uncovered just copy the
        // picture.
        dirty = false;
    }
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.drawImage(kTimeDiagramBorder, kTimeDiagramBorder, picture);
}
