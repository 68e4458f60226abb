#include "widgets/FittedCaption.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace widgets {

namespace {
// Space kept between the caption and the button's frame at each side.
constexpr int kCaptionMargin = 3;
// The font is made smaller by this step until the captions fit, down to the smallest size.
constexpr double kStepPt = 0.5;
constexpr double kSmallestPt = 6.0;

// The room the button's style leaves for its caption, less the side margins.
QSize CaptionRoom(const QPushButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    if (button.isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    if (button.autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect room = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    return {room.width() - 2 * kCaptionMargin, room.height()};
}

// Whether every caption's line, laid out as the style draws it, fits its button's room.
bool Fits(const QFont& font, std::span<QPushButton* const> row)
{
    const QFontMetrics metrics(font);
    for (const QPushButton* button : row) {
        const QSize line = metrics.boundingRect(QRect(), Qt::TextShowMnemonic, button->text()).size();
        const QSize room = CaptionRoom(*button);
        if (line.width() > room.width() || line.height() > room.height())
            return false;
    }
    return true;
}

// The inherited font made smaller by steps until the row fits, or at its smallest size.
QFont FittedFont(QFont font, std::span<QPushButton* const> row)
{
    // A font given in pixels is stepped in pixels, as it was given.
    const bool pixels = font.pixelSize() > 0;
    double size = pixels ? font.pixelSize() : font.pointSizeF();
    const double smallest = pixels ? kSmallestPt * 4 / 3 : kSmallestPt;
    const double step = pixels ? 1.0 : kStepPt;
    while (!Fits(font, row) && size - step >= smallest) {
        size -= step;
        if (pixels)
            font.setPixelSize(int(size));
        else
            font.setPointSizeF(size);
    }
    return font;
}
} // namespace

void FitCaptions(std::span<QPushButton* const> row)
{
    if (row.empty())
        return;
    const QWidget* parent = row.front()->parentWidget();
    const QFont inherited = parent ? parent->font() : QFont();
    const bool fits = Fits(inherited, row);
    const QFont fitted = fits ? QFont() : FittedFont(inherited, row); // an empty font inherits again
    for (QPushButton* button : row)
        button->setFont(fitted);
}

} // namespace widgets
