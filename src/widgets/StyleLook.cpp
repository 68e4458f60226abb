/*
 * Paints a look in layers: the image in nine parts, or else the plain colour, and then the
 * overlay. MarginsOf turns the hot spots into margins that fit the image, and PaintNinePatch fits
 * those margins to the target.
 */
#include "widgets/StyleLook.h"

#include <QPainter>
#include <QPolygon>
#include <QRect>

#include <algorithm>

namespace {

// The unstretched margins of image: left, top, right, bottom.
struct Margins {
    int left, top, right, bottom;
};

Margins MarginsOf(const StyleLook& look)
{
    const QSize size = look.image.size();
    // Held to half the image, so that a mirrored right margin cannot overlap the left one.
    const int left = std::clamp(look.hot1.x(), 0, size.width() / 2);
    const int top = std::clamp(look.hot1.y(), 0, size.height() / 2);
    // With a width of 20 and hot1.x at 4, a hot2.x of 15 leaves a right margin of 5, while a
    // hot2.x of 3 mirrors the left margin of 4.
    const int right = look.hot2.x() > left ? size.width() - std::min(look.hot2.x(), size.width()) : left;
    const int bottom = look.hot2.y() > top ? size.height() - std::min(look.hot2.y(), size.height()) : top;
    return {left, top, right, bottom};
}

// Draws image over target in nine parts: corners unscaled, edges stretched one way, centre both.
void PaintNinePatch(QPainter& painter, const QRect& target, const QImage& image, Margins m)
{
    const int sw = image.width();
    const int sh = image.height();
    // A target narrower than its margins shrinks the corners: margins 4 and 5 in a width of 6
    // become 3 and 3.
    const int l = std::min(m.left, target.width() / 2);
    const int r = std::min(m.right, target.width() - l);
    const int t = std::min(m.top, target.height() / 2);
    const int b = std::min(m.bottom, target.height() - t);
    const int sourceX[4] = {0, m.left, sw - m.right, sw};
    const int sourceY[4] = {0, m.top, sh - m.bottom, sh};
    // QRect::right() is the last pixel inside, so 1 is added to get the edge behind it; the
    // rectangles below take it off again.
    const int targetX[4] = {target.left(), target.left() + l, target.right() + 1 - r, target.right() + 1};
    const int targetY[4] = {target.top(), target.top() + t, target.bottom() + 1 - b, target.bottom() + 1};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            const QRect from(QPoint(sourceX[column], sourceY[row]), QPoint(sourceX[column + 1] - 1, sourceY[row + 1] - 1));
            const QRect to(QPoint(targetX[column], targetY[row]), QPoint(targetX[column + 1] - 1, targetY[row + 1] - 1));
            // A margin of 0 makes an empty part, which is skipped.
            if (from.isValid() && to.isValid())
                painter.drawImage(to, image, from);
        }
}

} // namespace

void PaintLook(QPainter& painter, const QRect& rect, const StyleLook& look)
{
    // The image wins over the colour, and without either the overlay is not drawn.
    if (!look.image.isNull())
        PaintNinePatch(painter, rect, look.image, MarginsOf(look));
    else if (look.color.isValid())
        painter.fillRect(rect, look.color);
    else
        return;
    if (!look.overlay.isNull()) {
        QRect place(QPoint(0, 0), look.overlay.size());
        place.moveCenter(rect.center());
        painter.drawImage(place.topLeft(), look.overlay);
    }
}

QImage StandardArrow(bool up)
{
    QImage arrow(7, 4, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels.
    arrow.fill(Qt::transparent);
    QPainter painter(&arrow);
    // Without a pen the points are the outer edges of the shape, so 0 to 7 and 0 to 4 span the
    // whole image.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const QPolygon shape = up ? QPolygon({{0, 4}, {7, 4}, {3, 0}}) : QPolygon({{0, 0}, {7, 0}, {3, 4}});
    painter.drawPolygon(shape);
    return arrow;
}
