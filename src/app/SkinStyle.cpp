/*
 * Draws the small control images of the skin in place of the base style's own indicators and hands
 * everything else on to the base style. The drawing methods choose an image name from the option's
 * state, fetch it from StylerCtrlsImg and paint it centred at its own size or stretched with a
 * fixed border. Spin boxes and scroll bars are composed of parts whose places come from
 * subControlRect, so the drawing stays in step with the areas that react to the mouse. The style
 * keeps no state of its own.
 */
#include "app/SkinStyle.h"

#include "app/StylerCtrlsImg.h"
#include "widgets/StyleLook.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace app {

namespace {

constexpr qreal kDisabledOpacity = 0.45;

bool IsEnabled(const QStyleOption& option) { return option.state & QStyle::State_Enabled; }

// The image unscaled in the middle of rect, faded when disabled.
void DrawCentred(QPainter& painter, const QRect& rect, const QImage& image, bool enabled)
{
    QRect place(QPoint(0, 0), image.size());
    place.moveCenter(rect.center());
    // Without the save and restore, the lowered opacity would stay on the painter and fade
    // whatever the caller draws next.
    painter.save();
    if (!enabled)
        painter.setOpacity(kDisabledOpacity);
    painter.drawImage(place.topLeft(), image);
    painter.restore();
}

// The image stretched over rect with its border kept.
void DrawStretched(QPainter& painter, const QRect& rect, const QImage& image)
{
    StyleLook look;
    look.image = image;
    // The two points mark the inner area that may stretch. With a margin of 4, say, a 20 by 20
    // image would give (4, 4) and (16, 16), and the strips outside them would stay the border.
    look.hot1 = QPoint(StylerCtrlsImg::kFaceMargin, StylerCtrlsImg::kFaceMargin);
    look.hot2 = QPoint(image.width() - StylerCtrlsImg::kFaceMargin, image.height() - StylerCtrlsImg::kFaceMargin);
    PaintLook(painter, rect, look);
}

// A button face with an arrow, pressed while the mouse holds it.
void DrawArrowButton(QPainter& painter, const QRect& rect, const char* arrow, bool pressed, bool enabled)
{
    // subControlRect can give an invalid rectangle for a part that is not there; nothing is drawn
    // then.
    if (!rect.isValid())
        return;
    DrawStretched(painter, rect, StylerCtrlsImg::Get(pressed ? "ButtonPush" : "ButtonFace"));
    DrawCentred(painter, rect, StylerCtrlsImg::Get(arrow), enabled);
}

const char* CheckImage(const QStyleOption& option)
{
    // The undecided state is tested first, so it wins even if State_On is set as well.
    if (option.state & QStyle::State_NoChange)
        return "CheckMixed";
    return option.state & QStyle::State_On ? "CheckOn" : "CheckOff";
}

const char* ArrowImage(QStyle::PrimitiveElement element)
{
    switch (element) {
    case QStyle::PE_IndicatorArrowUp:
    case QStyle::PE_IndicatorSpinUp:
    case QStyle::PE_IndicatorSpinPlus: return "ArrowUp";
    case QStyle::PE_IndicatorArrowDown:
    case QStyle::PE_IndicatorSpinDown:
    case QStyle::PE_IndicatorSpinMinus: return "ArrowDown";
    case QStyle::PE_IndicatorArrowLeft: return "ArrowLeft";
    case QStyle::PE_IndicatorArrowRight: return "ArrowRight";
    // Null tells drawPrimitive that the element is no arrow and belongs to the base style.
    default: return nullptr;
    }
}

} // namespace

// The proxy style takes ownership of the base style handed to it.
SkinStyle::SkinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const
{
    switch (element) {
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck:
        DrawCentred(*painter, option->rect, StylerCtrlsImg::Get(CheckImage(*option)), IsEnabled(*option));
        return;
    case PE_IndicatorRadioButton:
        DrawCentred(*painter, option->rect, StylerCtrlsImg::Get(option->state & State_On ? "OptionOn" : "OptionOff"),
                    IsEnabled(*option));
        return;
    default:
        break;
    }
    if (const char* arrow = ArrowImage(element)) {
        DrawCentred(*painter, option->rect, StylerCtrlsImg::Get(arrow), IsEnabled(*option));
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SkinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                   const QWidget* widget) const
{
    // The casts checked here are what allow the two helpers to dereference their own cast of the
    // option without a test.
    if (control == CC_SpinBox && qstyleoption_cast<const QStyleOptionSpinBox*>(option))
        drawSpinButtons(option, painter, widget);
    else if (control == CC_ScrollBar && qstyleoption_cast<const QStyleOptionSlider*>(option))
        drawScrollBar(option, painter, widget);
    else
        QProxyStyle::drawComplexControl(control, option, painter, widget);
}

// The base style draws the frame and the field; the two buttons are the skin's.
void SkinStyle::drawSpinButtons(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto& spin = *qstyleoption_cast<const QStyleOptionSpinBox*>(option);
    // The base style has to paint first, because the skin's buttons go over the ones it draws.
    QProxyStyle::drawComplexControl(CC_SpinBox, &spin, painter, widget);
    if (spin.buttonSymbols == QAbstractSpinBox::NoButtons)
        return;
    const auto button = [&](SubControl part, QAbstractSpinBox::StepEnabledFlag step, const char* arrow) {
        const QRect rect = subControlRect(CC_SpinBox, &spin, part, widget);
        // State_Sunken holds for the whole control; only together with the active part does it
        // tell which button is held down.
        const bool pressed = (spin.activeSubControls & part) && (spin.state & State_Sunken);
        // A button that cannot step further, such as "up" at the maximum, keeps its full face and
        // only its arrow fades.
        DrawArrowButton(*painter, rect, arrow, pressed, IsEnabled(spin) && (spin.stepEnabled & step));
    };
    button(SC_SpinBoxUp, QAbstractSpinBox::StepUpEnabled, "ArrowUp");
    button(SC_SpinBoxDown, QAbstractSpinBox::StepDownEnabled, "ArrowDown");
}

void SkinStyle::drawScrollBar(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto& bar = *qstyleoption_cast<const QStyleOptionSlider*>(option);
    const bool horizontal = bar.orientation == Qt::Horizontal;
    DrawStretched(*painter, bar.rect, StylerCtrlsImg::Get(horizontal ? "TrackHorz" : "TrackVert"));
    // With minimum equal to maximum there is nothing to scroll: the arrows fade and the thumb is
    // left out, even if the widget itself is enabled.
    const bool enabled = IsEnabled(bar) && bar.maximum > bar.minimum;
    const auto button = [&](SubControl part, const char* arrow) {
        const bool pressed = (bar.activeSubControls & part) && (bar.state & State_Sunken);
        DrawArrowButton(*painter, subControlRect(CC_ScrollBar, &bar, part, widget), arrow, pressed, enabled);
    };
    // In a right-to-left layout the button that steps back stands at the right end, so the two
    // arrows change places to keep pointing outwards.
    const bool mirrored = horizontal && bar.direction == Qt::RightToLeft;
    button(SC_ScrollBarSubLine, horizontal ? (mirrored ? "ArrowRight" : "ArrowLeft") : "ArrowUp");
    button(SC_ScrollBarAddLine, horizontal ? (mirrored ? "ArrowLeft" : "ArrowRight") : "ArrowDown");
    const QRect thumb = subControlRect(CC_ScrollBar, &bar, SC_ScrollBarSlider, widget);
    if (enabled && thumb.isValid())
        DrawStretched(*painter, thumb, StylerCtrlsImg::Get(horizontal ? "ThumbHorz" : "ThumbVert"));
}

int SkinStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    // Check and option images are painted unscaled, so the room reserved for them must be the size
    // of the images.
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight: return StylerCtrlsImg::kBoxSize;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void InstallSkinStyle()
{
    // The application takes ownership of the style. The test keeps a repeated call from replacing
    // it and polishing every widget again.
    if (qApp && !qobject_cast<SkinStyle*>(QApplication::style()))
        QApplication::setStyle(new SkinStyle);
}

} // namespace app
