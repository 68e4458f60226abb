/*
 * Keeps a label's text and look in data_ and draws them with a font derived from the metre-based
 * text size and the current scale. Setters store a value and ask for a repaint; a new text also
 * drops measured_, which is taken at a fixed font size and therefore survives changes of zoom,
 * text size and alignment. The drawing, TextRect and the fitting loop share one alignment and one
 * font family, so the measured places agree with what is painted.
 */
#include "designer/BeschriftungCtrl.h"

#include "designer/DParentCtrl.h"
#include "rack/ElementXml.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

namespace designer {

namespace {

constexpr char kFontFamily[] = "Sans Serif";
// Texts are measured in a font this many pixels high; small fonts round their glyphs up to whole
// pixels and take up to this much more room.
constexpr int kMeasureSize = 100;
constexpr float kSmallFontSlack = 1.15f;

// Values other than near and far are centred, on either axis.
Qt::Alignment Alignment(int h, int v)
{
    Qt::Alignment align = h == rack::kAlignNear ? Qt::AlignLeft : h == rack::kAlignFar ? Qt::AlignRight : Qt::AlignHCenter;
    align |= v == rack::kAlignNear ? Qt::AlignTop : v == rack::kAlignFar ? Qt::AlignBottom : Qt::AlignVCenter;
    return align;
}

} // namespace

void DrawFrame(QPainter& painter, const QRect& r, const QColor& colour, int width)
{
    // Must return here, since Qt draws a pen of width 0 as a line one pixel wide.
    if (width <= 0)
        return;
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPoint corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()};
    painter.drawPolyline(corners, 5);
}

BeschriftungCtrl::BeschriftungCtrl(QWidget* parent) : DCtrl(-1, parent)
{
    SetMovable(true);
    SetRubberBandSelectable(true);
    SetResizable(true);
    RegisterCommonProperties();
    for (int id : {rack::Prop::Width, rack::Prop::Height, rack::Prop::TextSize, rack::Prop::TextColor,
                   rack::Prop::BackColor, rack::Prop::Transparent, rack::Prop::FrameSize, rack::Prop::FrameColor,
                   rack::Prop::AlignH, rack::Prop::AlignV})
        RegisterProperty(id, rack::kPropSingle);
}

BeschriftungCtrl::BeschriftungCtrl(const rack::ElementState& state, const rack::TextLabelData& data)
    : BeschriftungCtrl()
{
    // State and data are taken over as they are; the range checks of the setters do not run.
    MutableState() = state;
    data_ = data;
}

void BeschriftungCtrl::MakeCaption()
{
    SetContainer(false);
    SetMovable(false);
    SetRubberBandSelectable(false);
    data_.textSize = 8;
    SetTransparent(true);
    data_.frameSize = 0;
    data_.alignH = rack::kAlignNear;
    data_.alignV = rack::kAlignCentre;
    update();
}

std::unique_ptr<DCtrl> BeschriftungCtrl::Clone() const
{
    auto copy = std::make_unique<BeschriftungCtrl>();
    copy->CopyFrom(*this);
    copy->data_ = data_;
    copy->SetTransparent(IsTransparent());
    return copy;
}

std::string BeschriftungCtrl::GetXML() const { return rack::TextLabelXml(State(), data_); }

int BeschriftungCtrl::LoadClassXML(pugi::xml_node child)
{
    // Dropped before loading because the child may bring a new text; the next query measures
    // again.
    measured_.reset();
    return rack::LoadTextChild(child, data_) ? 0 : -1;
}

void BeschriftungCtrl::SetAlignH(int align)
{
    data_.alignH = align;
    update();
}

void BeschriftungCtrl::SetAlignV(int align)
{
    data_.alignV = align;
    update();
}

// The text is bounded and the old measurement dropped before NameChanged, so whoever reacts to it
// sees the new name and its new width.
void BeschriftungCtrl::SetName(const std::string& name)
{
    data_.text = rack::BoundedText(name);
    measured_.reset();
    update();
    NameChanged();
}

void BeschriftungCtrl::SetTextSize(int size)
{
    // A size out of range is ignored and the former one stays.
    if (!rack::kTextSizes.Holds(size))
        return;
    data_.textSize = size;
    update();
}

void BeschriftungCtrl::SetFrameSize(int size)
{
    if (!rack::kFrameSizes.Holds(size))
        return;
    data_.frameSize = size;
    update();
}

// Reports the same ranges that SetTextSize and SetFrameSize check against, so the two must change
// together.
rack::WholeRange BeschriftungCtrl::WholeRangeOf(int id) const
{
    if (id == rack::Prop::TextSize)
        return rack::kTextSizes;
    if (id == rack::Prop::FrameSize)
        return rack::kFrameSizes;
    return DCtrl::WholeRangeOf(id);
}

void BeschriftungCtrl::SetTextColor(rack::Colour colour)
{
    data_.textColour = colour;
    update();
}

void BeschriftungCtrl::SetBackColor(rack::Colour colour)
{
    data_.backColour = colour;
    update();
}

void BeschriftungCtrl::SetFrameColor(rack::Colour colour)
{
    data_.frameColour = colour;
    update();
}

int BeschriftungCtrl::TextPixelHeight() const
{
    // The text size counts hundredths of a metre: size 8 at 200 pixels per metre gives 8 * 200 /
    // 100 = 16 pixels. Fractions are cut off, so far zoomed out the result can be 0.
    return static_cast<int>(static_cast<float>(data_.textSize) * rack::PixelsPerMetre() / 100.0f);
}

// Without fit, the font has the nominal height, at least one pixel because Qt refuses a pixel size
// of 0. With fit, that height is the upper limit: the loop only shrinks, and data_.textSize stays
// unchanged.
QFont BeschriftungCtrl::TextFont() const
{
    QFont font(QString::fromLatin1(kFontFamily));
    int size = std::max(1, TextPixelHeight());
    font.setPixelSize(size);
    if (!fitToBox_)
        return font;
    const QString text = QString::fromStdString(data_.text);
    // Steps down to the size whose line and text fit the control, in one jump where they are far
    // too large; a control too small for any text ends at the smallest font.
    while (size > 1) {
        const QFontMetrics metrics(font);
        const int line = metrics.height();
        // What the drawing covers, which at small sizes may pass the advance by a pixel.
        const int advance = metrics.boundingRect(rect(), static_cast<int>(Alignment(data_.alignH, data_.alignV)), text).width();
        if (line <= height() && advance <= width())
            break;
        // The tighter direction decides. With a line of 20 in a height of 10 and a text of 120 in
        // a width of 100, the factors are 0.5 and 0.83, so size 16 drops to 8. A text without
        // width leaves the decision to the height and avoids a division by zero.
        const double shrink = std::min(static_cast<double>(height()) / line,
                                       advance > 0 ? static_cast<double>(width()) / advance : 1.0);
        // The upper bound makes every pass at least one pixel smaller, so the loop ends; the lower
        // one turns the 0 of a control without height into 1. The loop condition keeps the bounds
        // in order.
        size = std::clamp(static_cast<int>(size * shrink), 1, size - 1);
        font.setPixelSize(size);
    }
    return font;
}

void BeschriftungCtrl::SetFitToBox(bool on)
{
    fitToBox_ = on;
    update();
}

// Measures on the first query after a text change and keeps the result. The reference stays valid
// until the text changes.
const BeschriftungCtrl::Measure& BeschriftungCtrl::measured() const
{
    if (!measured_) {
        QFont font(QString::fromLatin1(kFontFamily));
        font.setPixelSize(kMeasureSize);
        const QFontMetricsF metrics(font);
        measured_ = Measure{static_cast<float>(metrics.horizontalAdvance(QString::fromStdString(data_.text))),
                            static_cast<float>(metrics.height())};
    }
    return *measured_;
}

float BeschriftungCtrl::NameAspect() const
{
    const Measure& m = measured();
    return m.line > 0 ? m.advance / m.line * kSmallFontSlack : 0.0f;
}

rack::MetreRect BeschriftungCtrl::DrawnArea() const
{
    rack::MetreRect area = Rect();
    // Fitted, centred and right-aligned texts report the full rectangle; just the left-aligned
    // case is narrowed below. There, an advance of 300 at text size 8 gives 3 * 0.08 * 1.15 =
    // 0.276 metres.
    if (fitToBox_ || data_.alignH != rack::kAlignNear)
        return area;
    // The font is text size / 100 metres high at every zoom.
    const float width = measured().advance / kMeasureSize * static_cast<float>(data_.textSize) / 100.0f * kSmallFontSlack;
    // The estimate may pass the control's edge, so the right side is held to the rectangle.
    area.right = std::min(area.right, area.left + width);
    return area;
}

QRect BeschriftungCtrl::TextRect() const
{
    return QFontMetrics(TextFont())
        .boundingRect(rect(), static_cast<int>(Alignment(data_.alignH, data_.alignV)), QString::fromStdString(data_.text));
}

void BeschriftungCtrl::paintEvent(QPaintEvent*)
{
    // A disabled label paints nothing, not even its background.
    if (!isEnabled())
        return;
    QPainter p(this);
    if (!IsTransparent())
        p.fillRect(rect(), ToQColor(data_.backColour));
    p.setFont(TextFont());
    p.setPen(ToQColor(data_.textColour));
    p.drawText(rect(), static_cast<int>(Alignment(data_.alignH, data_.alignV)), QString::fromStdString(data_.text));
    // Drawn last so the frame lies over background and text.
    DrawFrame(p, rect().adjusted(0, 0, -1, -1), ToQColor(data_.frameColour), data_.frameSize);
}

} // namespace designer
