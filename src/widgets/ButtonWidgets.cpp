/*
 * Paints push buttons either with a look from a style table or with the platform's face, and
 * shrinks labels that are too wide. A paint event asks LookIndexOf for the button's state, draws
 * the face for that index and then lays image and text over it in the matching ink. The style
 * tables are held by pointer and read at each paint, so they must outlive their use by the button.
 */
#include "widgets/ButtonWidgets.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLabelInset = 3;

bool HasLook(const StyleLooks* looks, int index) { return looks && (*looks)[static_cast<size_t>(index)].IsSet(); }

// An ink that is missing or invalid falls back to the palette's button text colour.
QColor InkOf(const LookInks* inks, int index, const QWidget& widget)
{
    if (inks && (*inks)[static_cast<size_t>(index)].isValid())
        return (*inks)[static_cast<size_t>(index)];
    return widget.palette().color(QPalette::ButtonText);
}

// A button's face without its label: its look, else the platform's button as option describes it.
void PaintFace(QPainter& painter, const QPushButton& button, QStyleOptionButton option, const StyleLooks* looks,
               int index)
{
    if (HasLook(looks, index)) {
        PaintLook(painter, button.rect(), (*looks)[static_cast<size_t>(index)]);
        return;
    }
    // The option is a copy, so clearing it leaves the caller's intact; PaintLabel draws text and
    // icon afterwards.
    option.text.clear();
    option.icon = QIcon();
    button.style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, &button);
}

// The label of a button over its look: the image left of the text, both centred, the text in a
// font that holds it in what the image leaves.
void PaintLabel(QPainter& painter, const QRect& area, const QImage& image, const QString& text, const QColor& ink)
{
    // The gap counts only between an image and a text. In an area 100 wide, a 16 pixel image and a
    // 40 pixel text make 60, so the image starts at 20 and the text at 40.
    const int gap = image.isNull() || text.isEmpty() ? 0 : 4;
    painter.setFont(FittedLabelFont(painter.font(), text, area.width() - image.width() - gap));
    int textWidth = text.isEmpty() ? 0 : painter.fontMetrics().horizontalAdvance(text);
    const int total = image.width() + gap + textWidth;
    int x = area.left() + (area.width() - total) / 2;
    if (!image.isNull()) {
        painter.drawImage(QPoint(x, area.top() + (area.height() - image.height()) / 2), image);
        x += image.width() + gap;
    }
    painter.setPen(ink);
    painter.drawText(QRect(x, area.top(), textWidth + 1, area.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
}

} // namespace

// Returns the font unchanged if the text fits, is empty or has no width to fit into. Otherwise it
// shrinks to three quarters of the pixel size at the least, so a very long text can still be too
// wide.
QFont FittedLabelFont(const QFont& font, const QString& text, int width)
{
    constexpr double kLeastShare = 0.75;
    const int advance = QFontMetrics(font).horizontalAdvance(text);
    if (text.isEmpty() || advance <= width || width <= 0)
        return font;
    // QFontInfo gives a pixel size even for a font set in points, where QFont::pixelSize would
    // return -1.
    const int pixels = QFontInfo(font).pixelSize();
    QFont fitted = font;
    // At 16 pixels, a text 100 wide in a width of 90 starts at 14; in a width of 50 the floor of
    // 12 applies.
    fitted.setPixelSize(std::max(static_cast<int>(std::ceil(pixels * kLeastShare)), pixels * width / advance));
    // Glyphs do not shrink quite in proportion: one pixel less until the text fits.
    while (fitted.pixelSize() > std::ceil(pixels * kLeastShare) && QFontMetrics(fitted).horizontalAdvance(text) > width)
        fitted.setPixelSize(fitted.pixelSize() - 1);
    return fitted;
}

int LabelWidthOf(const QAbstractButton& button) { return button.width() - 2 * kLabelInset; }

// The width the button needs to show its label in labelFont without shrinking; 0 without text,
// even if there is an icon.
int LabelNeedOf(const QPushButton& button, const QFont& labelFont)
{
    if (button.text().isEmpty())
        return 0;
    // Content wider than any least width a style gives a button: what it adds is its frame.
    constexpr int kWideContent = 400;
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.fontMetrics = QFontMetrics(labelFont);
    const QSize content(kWideContent, option.fontMetrics.height());
    // If the style answers 412 for a content of 400, the frame is 12, and a text 60 wide needs 72.
    const int frame =
        button.style()->sizeFromContents(QStyle::CT_PushButton, &option, content, &button).width() - kWideContent;
    int need = QFontMetrics(labelFont).horizontalAdvance(button.text()) + frame;
    if (!button.icon().isNull())
        need += button.iconSize().width() + 4;
    return need;
}

// The order decides when several states hold: disabled beats pressed, and pressed beats hot. A
// checked button counts as pressed, and keyboard focus looks the same as hovering.
int LookIndexOf(const QAbstractButton& button)
{
    if (!button.isEnabled())
        return kLookDisabled;
    if (button.isDown() || button.isChecked())
        return kLookPressed;
    if (button.underMouse() || button.hasFocus())
        return kLookHot;
    return kLookNormal;
}

FocusableButton::FocusableButton(QWidget* parent) : QPushButton(parent)
{
    // Makes Qt repaint when the mouse enters or leaves, which the hot look depends on.
    setAttribute(Qt::WA_Hover);
}

void FocusableButton::SetStyle(const StyleLooks* newLooks, const LookInks* newInks)
{
    looks = newLooks;
    inks = newInks;
    QPalette ink = palette();
    // The inks also go into the palette, so that the platform's own painting uses them. The first
    // call sets every colour group, so the disabled ink has to follow it.
    if (inks && (*inks)[kLookNormal].isValid())
        ink.setColor(QPalette::ButtonText, (*inks)[kLookNormal]);
    if (inks && (*inks)[kLookDisabled].isValid())
        ink.setColor(QPalette::Disabled, QPalette::ButtonText, (*inks)[kLookDisabled]);
    setPalette(ink);
    update();
}

void FocusableButton::mousePressEvent(QMouseEvent* event)
{
    // While not editable, the button drops presses, releases and keys without being disabled, so
    // it keeps its normal look.
    if (!editable)
        return;
    if (event->button() == Qt::LeftButton && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    QPushButton::mousePressEvent(event);
}

void FocusableButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (editable)
        QPushButton::mouseReleaseEvent(event);
}

void FocusableButton::keyPressEvent(QKeyEvent* event)
{
    if (editable)
        QPushButton::keyPressEvent(event);
}

void FocusableButton::paintEvent(QPaintEvent* event)
{
    const int index = LookIndexOf(*this);
    const bool fits = QFontMetrics(font()).horizontalAdvance(text()) <= LabelWidthOf(*this);
    // The platform paints the whole button only if no look is set for this state and the text fits
    // at full size; otherwise the label is drawn here, where it can shrink.
    if (!HasLook(looks, index) && fits) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    PaintFace(painter, *this, option, looks, index);
    painter.setFont(font());
    PaintLabel(painter, rect().adjusted(kLabelInset, kLabelInset, -kLabelInset, -kLabelInset), icon().pixmap(iconSize()).toImage(),
               text(), InkOf(inks, index, *this));
}

FocusableButtonOption::FocusableButtonOption(QWidget* parent) : QPushButton(parent), labelFont(font())
{
    // Being checkable, the button keeps the pressed look for as long as it is checked.
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
}

void FocusableButtonOption::SetStyle(const StyleLooks* newLooks, const LookInks* newInks)
{
    looks = newLooks;
    inks = newInks;
    update();
}

void FocusableButtonOption::SetOffImage(const QImage& image)
{
    offImage = image;
    update();
}

void FocusableButtonOption::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    QPushButton::mousePressEvent(event);
}

void FocusableButtonOption::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int index = LookIndexOf(*this);
    QStyleOptionButton option;
    initStyleOption(&option);
    PaintFace(painter, *this, option, looks, index);
    painter.setFont(labelFont);
    // Without an image for the checked state, the off image serves both states.
    const QImage& image = isChecked() && !onImage.isNull() ? onImage : offImage;
    const QRect inner = rect().adjusted(kLabelInset, kLabelInset, -kLabelInset, -kLabelInset);
    PaintLabel(painter, inner, image, text(), InkOf(inks, index, *this));
    // A look replaces the platform's face, so the focus frame is drawn separately over it.
    if (hasFocus() && HasLook(looks, index)) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = inner;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

ProtectorGlass::ProtectorGlass(QWidget* parent) : QPushButton(parent)
{
    // Holding the mouse down repeats the button's signals.
    setAutoRepeat(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setFlat(true);
}

// Painting nothing lets the widgets beneath show through, while the button still receives the
// mouse.
void ProtectorGlass::paintEvent(QPaintEvent*) {}
