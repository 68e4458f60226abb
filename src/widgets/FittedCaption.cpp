#include "widgets/FittedCaption.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace widgets {

namespace {
// Space kept between the caption and the button's frame at each side.
constexpr int kCaptionMargin = 3;
// The font is made smaller by this step until the caption fits, down to the smallest size.
constexpr double kStepPt = 0.5;
constexpr double kSmallestPt = 6.0;

int Advance(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

// The inherited font made smaller by steps until the text fits room, or at its smallest size.
QFont FittedFont(QFont font, const QString& text, int room)
{
    // A font given in pixels is stepped in pixels, as it was given.
    const bool pixels = font.pixelSize() > 0;
    double size = pixels ? font.pixelSize() : font.pointSizeF();
    const double smallest = pixels ? kSmallestPt * 4 / 3 : kSmallestPt;
    const double step = pixels ? 1.0 : kStepPt;
    while (Advance(font, text) > room && size - step >= smallest) {
        size -= step;
        if (pixels)
            font.setPixelSize(int(size));
        else
            font.setPointSizeF(size);
    }
    return font;
}
} // namespace

int CaptionRoom(const QPushButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    if (button.isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button.autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width() - 2 * kCaptionMargin;
}

void FitCaption(QPushButton& button)
{
    const QFont inherited = button.parentWidget() ? button.parentWidget()->font() : QFont();
    const int room = CaptionRoom(button);
    const QString text = button.text().remove('&');
    if (Advance(inherited, text) <= room)
        button.setFont(QFont()); // inherits again
    else
        button.setFont(FittedFont(inherited, text, room));
}

} // namespace widgets
