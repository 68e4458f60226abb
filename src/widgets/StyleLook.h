#pragma once

// One look of a widget state as the GUI description files give it: a plain colour, or an image
// stretched over the widget with an optional overlay image drawn unscaled in its centre. The
// image's two hot spots bound the part that is stretched: the part left of and above the first
// keeps its size, and so does the part right of and below the second (a second hot spot not
// beyond the first mirrors the first). GUI thread only.

#include <QColor>
#include <QImage>
#include <QPoint>

#include <array>

class QPainter;
class QRect;

struct StyleLook {
    QColor color;
    QImage image;
    QImage overlay;
    QPoint hot1;
    QPoint hot2;

    bool IsSet() const { return color.isValid() || !image.isNull(); }
};

// The four looks of a widget in the order normal, hot (mouse over), pressed, disabled.
using StyleLooks = std::array<StyleLook, 4>;
inline constexpr int kLookNormal = 0;
inline constexpr int kLookHot = 1;
inline constexpr int kLookPressed = 2;
inline constexpr int kLookDisabled = 3;

// Paints look over rect; nothing when the look is not set.
void PaintLook(QPainter& painter, const QRect& rect, const StyleLook& look);

// A small arrow pointing up or down, for spin-button looks without an arrow image of their own.
QImage StandardArrow(bool up);
