#include "widgets/FitText.h"

#include <QFontMetrics>

namespace widgets {

namespace {

bool Fits(QFont& font, int pixels, const QStringList& texts, QSize box)
{
    font.setPixelSize(pixels);
    const QFontMetrics metrics(font);
    if (metrics.height() > box.height())
        return false;
    for (const QString& text : texts)
        if (metrics.horizontalAdvance(text) > box.width())
            return false;
    return true;
}

} // namespace

QFont FittingFont(QFont font, const QStringList& texts, QSize box)
{
    // A font's line is never lower than its pixel size, so the box's height bounds the search.
    int fits = 1;
    int fails = box.height() + 1;
    while (fails - fits > 1) {
        const int middle = (fits + fails) / 2;
        if (Fits(font, middle, texts, box))
            fits = middle;
        else
            fails = middle;
    }
    font.setPixelSize(fits);
    return font;
}

} // namespace widgets
