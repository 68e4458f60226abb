/*
 * Paints a value as a column of segments and keeps the settings that shape it. The setters only
 * store what they are given and ask for no repaint, while SetData does so when the value changes.
 * Each paint works out the segment height and bar width anew from the widget's size and records
 * the rectangles it used.
 */
#include "widgets/CBar.h"

#include "widgets/ControlConstants.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

using namespace widgets;

CBar::CBar(QWidget* parent) : QWidget(parent), fontSize(kBarDefaultFontSize)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    RebuildFont();
}

void CBar::RebuildFont()
{
    font = QFont(fontName);
    font.setPixelSize(fontSize);
}

int CBar::SetSegments(const std::vector<BarSegment>& list)
{
    segments = list;
    for (const BarSegment& segment : segments)
        labelLength = std::max(labelLength, static_cast<int>(segment.text.size()));
    return 0;
}

int CBar::SetBackground(bool on, const QColor& color)
{
    backgroundOn = on;
    backgroundColor = color;
    return 0;
}

int CBar::SetSpace(int width, int height, int newGap)
{
    barWidth = width;
    segmentHeight = height;
    gap = newGap;
    return 0;
}

int CBar::SetFontName(const QString& name)
{
    fontName = name;
    RebuildFont();
    return 0;
}

// A size outside 1 to kBarMaxFontSize leaves the earlier size in place and still returns 0.
int CBar::SetFontSize(unsigned size)
{
    if (size >= 1 && size <= static_cast<unsigned>(kBarMaxFontSize))
        fontSize = static_cast<int>(size);
    RebuildFont();
    return 0;
}

int CBar::SetFrameSize(unsigned size)
{
    if (size > static_cast<unsigned>(kBarMaxFrameSize))
        return -1;
    frameSize = static_cast<int>(size);
    return 0;
}

int CBar::SetLabelMode(int mode)
{
    labelMode = mode;
    return 0;
}

void CBar::SetData(const QVariant& v)
{
    const float next = static_cast<float>(v.toDouble());
    // An equal value ends here, so a repeated reading costs no repaint.
    if (next == value)
        return;
    value = next;
    update();
}

QVariant CBar::GetData() const
{
    return static_cast<double>(value);
}

QColor CBar::SegmentColor(const BarSegment& segment) const
{
    // Both ends count as inside, so a value on a bound shared by two segments lights both.
    return segment.lower <= value && value <= segment.upper ? segment.color : segment.color2;
}

void CBar::paintEvent(QPaintEvent*)
{
    segmentRects.clear();
    const int n = static_cast<int>(segments.size());
    if (n == 0)
        return;
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const int frame = frameSize;
    // With h 100, four segments, gap 2 and frame 1, 100 - 12 - 1 leaves 87, so each segment is 21
    // high and starts 23 below the one before.
    int available = h - (n - 1) * gap * 2;
    if (frame != 0 && n > 1)
        available -= frame;
    segmentHeight = available / n;
    const int innerHeight = segmentHeight - frame;
    const QFontMetrics metrics(font);
    barWidth = w;
    if (labelMode != 0)
        barWidth -= metrics.horizontalAdvance(QLatin1Char('0')) * labelLength;
    const int innerWidth = barWidth - 2 * frame;
    // Where the frame leaves no room for a fill, inset 0 makes the loop paint the whole segment in
    // its own colour.
    const int inset = std::min(innerHeight, innerWidth) <= 0 ? 0 : frame;
    if (backgroundOn)
        painter.fillRect(0, 0, w, h, backgroundColor);
    painter.setFont(font);
    // Mode 2 puts the bar at the left and the texts after it; the other modes align the bar right.
    const int x0 = labelMode == 2 ? 0 : w - barWidth;
    const int textX = labelMode == 2 ? barWidth + 1 : 1;
    int y = 0;
    for (const BarSegment& segment : segments) {
        if (labelMode != 0 && !segment.text.isEmpty()) {
            painter.setPen(textColor);
            painter.drawText(QPoint(textX, innerHeight / 2 + y - metrics.height() / 2 + metrics.ascent()),
                             segment.text);
        }
        const QRect outer(x0, y, barWidth, segmentHeight);
        segmentRects.push_back(outer);
        if (inset != 0) {
            painter.fillRect(outer, frameColor);
            painter.fillRect(x0 + inset, y + inset, innerWidth, innerHeight, SegmentColor(segment));
        } else {
            painter.fillRect(outer, SegmentColor(segment));
        }
        y += segmentHeight + gap;
    }
}
