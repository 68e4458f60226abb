/*
 * Draws a progress bar whose filled length is kept in pixels. Set turns the actual and total
 * figures, or the clock when there is no positive total, into a position; FilledRect turns that
 * into a rectangle, and paintEvent hands it to the platform's style or to the plain painter, which
 * can also draw text. The position depends on the widget's length, so a resize runs Set again. No
 * timer drives the running block: it moves when Set is called again.
 */
#include "widgets/CProgressCtrl.h"

#include "widgets/ControlConstants.h"

#include <QDeadlineTimer>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

#include <algorithm>
#include <cmath>

using namespace widgets;

namespace {

// Relative luminance and contrast ratio as the usual readability rules define them.
double Luminance(const QColor& colour)
{
    // Undoes the gamma curve of one channel (0 to 1), since the weighted sum below holds only for
    // linear light.
    const auto linear = [](double channel) {
        return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// Symmetric in its arguments: equal colours give 1, black and white give 1.05 / 0.05 = 21.
double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double kReadableContrast = 4.5; // for text of the usual size
constexpr int kPlateMargin = 4;
constexpr int kPlateRadius = 3;

} // namespace

const CProgressCtrl::Style& CProgressCtrl::StyleDefault()
{
    // Lives until the program ends, so the pointer that each new control takes to it stays valid.
    static const Style style;
    return style;
}

CProgressCtrl::CProgressCtrl(QWidget* parent) : QWidget(parent), style(&StyleDefault())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
}

qint64 CProgressCtrl::MillisecondsSinceStart() const
{
    // A monotonic clock, so a change of the system time does not make the block jump. Only
    // differences matter to Set; a subclass may supply its own clock.
    return QDeadlineTimer::current().deadline();
}

// The product of position and length is taken in 64 bits and the result kept inside the bar.
void CProgressCtrl::Set(int newActual, int newTotal)
{
    actual = newActual;
    total = newTotal;
    const int length = Length();
    int p = 0;
    if (total > 0) {
        // Length 200 with 50 of 100 gives 100. An actual below 0 or above the total is held at the
        // empty or full bar.
        p = static_cast<int>(std::clamp<long long>(static_cast<long long>(length) * actual / total, 0, length));
    } else {
        const int whole = BlockCycleBase();
        // The extra block lets the running block leave the far end completely before it starts
        // again: with whole = 200 and a share of 4 the position runs from 0 to 249.
        const int cycle = whole + whole / kProgressBlockShare;
        p = static_cast<int>((MillisecondsSinceStart() / kProgressRunDivisorMs) % cycle);
    }
    if (p != position) {
        position = p;
        update();
    }
}

void CProgressCtrl::SetText(const QString& newText)
{
    {
        std::lock_guard lock(textLock);
        text = newText;
    }
    // Queued so that the repaint is requested in the widget's own thread, after the lock has been
    // released.
    QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void CProgressCtrl::SetPercent(bool on)
{
    percent = on;
    update();
}

void CProgressCtrl::SetBarColor(const QColor& color)
{
    barColor = color;
    update();
}

void CProgressCtrl::SetTextColor(const QColor& color)
{
    textColor = color;
    update();
}

void CProgressCtrl::SetStyle(const Style& newStyle)
{
    // Keeps the address, not a copy: the style must outlive the control or its replacement by
    // another SetStyle.
    style = &newStyle;
    update();
}

QString CProgressCtrl::ShownText() const
{
    {
        std::lock_guard lock(textLock);
        if (!text.isEmpty())
            return text;
    }
    if (!percent)
        return {};
    // Rounds down, so 1 of 3 shows 33 %. Unlike the bar, the figure is not limited: 150 of 100
    // shows 150 %. The lower limit of 1 prevents a division by zero.
    return QStringLiteral("%1 %").arg(static_cast<long long>(actual) * 100 / std::max(total, 1));
}

void CProgressCtrl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Set(actual, total);
}

// The length rounded down to whole grains: the running block is a quarter of it and runs
// over it and one more block.
int CProgressCtrl::BlockCycleBase() const
{
    // At least 1, because Set takes the clock modulo a cycle built from this; a bar shorter than
    // one grain would otherwise give a cycle of 0.
    return std::max(Length() / kProgressBlockGrain * kProgressBlockGrain, 1);
}

QRect CProgressCtrl::FilledRect() const
{
    const bool vertical = height() > width();
    int from = 0;
    int to = position;
    if (total <= 0) {
        // The position is the block's leading edge. With a block of 50 and position 30 it starts
        // at -20, which a bound style cuts to 0, so the block grows in from the start.
        from = position - BlockCycleBase() / kProgressBlockShare;
        if (style->bound)
            from = std::max(from, 0);
    }
    // A vertical bar fills from the bottom: height 100 and position 30 give a rectangle from y =
    // 70, 30 high.
    if (vertical)
        return QRect(0, height() - to, width(), to - from);
    return QRect(from, 0, to - from, height());
}

void CProgressCtrl::PaintStyled(QPainter& painter, const QRect& filled)
{
    QStyleOptionProgressBar option;
    option.initFrom(this);
    option.minimum = 0;
    // The range is the length in pixels, so the position can serve as progress without another
    // conversion.
    option.maximum = Length();
    option.progress = total > 0 ? position : 0;
    option.state |= height() > width() ? QStyle::State_None : QStyle::State_Horizontal;
    // Qualified because the member named style hides QWidget::style().
    QWidget::style()->drawControl(QStyle::CE_ProgressBarGroove, &option, &painter, this);
    if (total > 0)
        QWidget::style()->drawControl(QStyle::CE_ProgressBarContents, &option, &painter, this);
    else
        painter.fillRect(filled, palette().color(QPalette::Highlight));
}

void CProgressCtrl::PaintPlain(QPainter& painter, const QRect& filled)
{
    painter.setPen(palette().color(QPalette::Mid));
    // One less in width and height, as a one-pixel pen would otherwise draw the right and bottom
    // edges outside the widget. The fill stays inside this frame.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.fillRect(filled.intersected(rect().adjusted(1, 1, -1, -1)),
                     barColor.isValid() ? barColor : palette().color(QPalette::Highlight));
    // One copy serves the whole paint, so a SetText from another thread cannot change the text
    // between the passes below.
    const QString shown = ShownText();
    if (shown.isEmpty())
        return;
    if (textColor.isValid())
        PaintTextPlate(painter, shown, filled);
    const QRegion filledPart(filled);
    const QRegion rest = QRegion(rect()).subtracted(filledPart);
    const QColor overBar = textColor.isValid() ? textColor : palette().color(QPalette::HighlightedText);
    const QColor overRest = textColor.isValid() ? textColor : palette().color(QPalette::Text);
    // The same text is drawn twice at the same place, each time clipped to one part, so its colour
    // changes exactly at the bar's edge, even within a letter.
    for (const auto& [clip, color] : {std::pair{filledPart, overBar}, std::pair{rest, overRest}}) {
        painter.setClipRegion(clip);
        painter.setPen(color);
        painter.drawText(rect(), Qt::AlignCenter, shown);
    }
    painter.setClipping(false);
}

// A text in a colour of its own that would not read against the bar or the ground under it
// (green on a full blue bar) gets a plate in black or white, whichever sets it off better.
void CProgressCtrl::PaintTextPlate(QPainter& painter, const QString& shown, const QRect& filled)
{
    const QRect box = painter.fontMetrics().boundingRect(rect(), Qt::AlignCenter, shown);
    const QColor bar = barColor.isValid() ? barColor : palette().color(QPalette::Highlight);
    const bool overBar = box.intersects(filled);
    const bool overGround = !filled.contains(box);
    // Each ground counts only if the text touches it; a text lying wholly on the bar need not read
    // against the base colour.
    if ((!overBar || Contrast(textColor, bar) >= kReadableContrast) &&
        (!overGround || Contrast(textColor, palette().color(QPalette::Base)) >= kReadableContrast))
        return;
    // For text of (0, 128, 0), luminance about 0.154, black gives a contrast of about 4.1 and
    // white about 5.1, so the plate is white.
    const QColor plate = Contrast(textColor, Qt::black) >= Contrast(textColor, Qt::white) ? Qt::black : Qt::white;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(plate);
    painter.drawRoundedRect(box.adjusted(-kPlateMargin, 0, kPlateMargin, 0).intersected(rect().adjusted(1, 1, -1, -1)),
                            kPlateRadius, kPlateRadius);
    painter.restore();
}

void CProgressCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect filled = FilledRect();
    // Text and a bar colour of its own are handled only by PaintPlain, so either of them overrides
    // the platform's look.
    const bool plain = style->classic || percent || barColor.isValid() || !ShownText().isEmpty();
    if (plain)
        PaintPlain(painter, filled);
    else
        PaintStyled(painter, filled);
}
