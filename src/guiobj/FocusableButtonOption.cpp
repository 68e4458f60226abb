/*
 * Paints a checkable button through the widget style, with its appearance reduced to one of four
 * looks. CurrentLook derives the look from the live widget state, and paintEvent turns it into
 * style flags before drawing bevel, label and focus frame in that order.
 */
#include "guiobj/FocusableButtonOption.h"

#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace guiobj {

namespace {
constexpr int kLabelInset = 3;
} // namespace

FocusableButtonOption::FocusableButtonOption(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
}

void FocusableButtonOption::SetImages(const QIcon& first, const QIcon& second)
{
    setIcon(first);
    secondImage = second;
    update();
}

FocusableButtonOption::Look FocusableButtonOption::CurrentLook() const
{
    Look look = kNormal;
    if (!isEnabled())
        look = kDisabled;
    else if (isDown())
        look = kPressed;
    else if (underMouse() || hasFocus())
        look = kHot;
    // The checked state wins over the look found above, so a set option reads as pressed even when
    // it is disabled or under the mouse.
    return isChecked() ? kPressed : look;
}

QSize FocusableButtonOption::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
    // The text gains 12 pixels in width and 6 in height; the label's own inset uses 6 of each. The
    // icon is not counted.
    return text + QSize(4 * kLabelInset, 2 * kLabelInset);
}

void FocusableButtonOption::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    // initFrom copies hover and focus from the widget. They are cleared so that only the look
    // chosen below decides how the bevel is drawn.
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On | QStyle::State_HasFocus);
    switch (CurrentLook()) {
    case kDisabled:
        option.state &= ~QStyle::State_Enabled;
        break;
    case kPressed:
        option.state |= QStyle::State_Sunken | QStyle::State_On;
        break;
    case kHot:
        option.state |= QStyle::State_MouseOver;
        break;
    case kNormal:
        break;
    }
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    QStyleOptionButton label = option;
    label.rect = rect().adjusted(kLabelInset, kLabelInset, -kLabelInset, -kLabelInset);
    label.text = text();
    // Without a second image, a set option keeps showing the first one.
    label.icon = isChecked() && !secondImage.isNull() ? secondImage : icon();
    label.iconSize = iconSize();
    painter.drawControl(QStyle::CE_PushButtonLabel, label);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = label.rect;
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void FocusableButtonOption::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    QAbstractButton::mousePressEvent(event);
}

} // namespace guiobj
