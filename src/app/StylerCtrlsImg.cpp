/*
 * Paints a fixed set of small control images in code and hands them out by name. Get is the one
 * entry from outside: its first call runs DrawAll, which paints the whole set into an array kept
 * for the rest of the run, and later calls just search kNames and return a reference into that
 * array. The painting helpers go through Draw, which prepares the canvas and calls them back with
 * a painter and the image's rectangle. A name and its image are linked by position alone, so
 * kNames and DrawAll must keep the same order.
 */
#include "app/StylerCtrlsImg.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <functional>

namespace app::StylerCtrlsImg {

namespace {

const QColor kFrame(96, 116, 138);
const QColor kMark(22, 50, 86);
const QColor kBoxTop(255, 255, 255);
const QColor kBoxBottom(226, 233, 240);
const QColor kFaceTop(246, 248, 251);
const QColor kFaceBottom(212, 222, 232);
const QColor kPushTop(190, 203, 218);
const QColor kPushBottom(222, 230, 238);
const QColor kThumbLight(200, 214, 229);
const QColor kThumbDark(162, 182, 204);
const QColor kTrack(228, 233, 239);
const QColor kTrackEdge(204, 212, 222);

// With kFaceMargin 3 this gives 9 pixels: a border of 3 at either side and 3 between them to
// stretch. kThumbLength comes to 15 in the same way, with 9 between its borders.
constexpr int kFaceSize = 2 * kFaceMargin + 3;
constexpr int kThumbLength = 2 * kFaceMargin + 9;

QImage Draw(QSize size, const std::function<void(QPainter&, QRectF)>& paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels; without this fill, whatever the shape leaves
    // uncovered, such as the rounded corners, would show garbage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

QLinearGradient Vertical(const QRectF& rect, const QColor& top, const QColor& bottom)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    return gradient;
}

// The flag gives the direction of the bar, not of the gradient: a horizontal bar is shaded from
// top to bottom, a vertical one from left to right.
QLinearGradient Across(const QRectF& rect, bool horizontal, const QColor& from, const QColor& to)
{
    QLinearGradient gradient(rect.topLeft(), horizontal ? rect.bottomLeft() : rect.topRight());
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

// A rounded frame with a gradient inside, the frame line on the pixel centres.
void Panel(QPainter& painter, const QRectF& rect, const QBrush& fill, qreal radius)
{
    painter.setPen(QPen(kFrame, 1));
    painter.setBrush(fill);
    // The inset of half a pixel makes the 1-wide pen cover whole pixels. In a 13 by 13 box the
    // line runs from 0.5 to 12.5 and fills pixels 0 and 12; on the outer edge itself, half of it
    // would be cut off.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// The tick and the bar have fixed coordinates made for a 13 by 13 box and do not follow rect, so
// another kBoxSize needs new numbers here. The bar spans x 3 to 10 and y 5.5 to 7.5, which centres
// it on 6.5, 6.5.
void CheckBox(QPainter& painter, const QRectF& rect, Qt::CheckState state)
{
    Panel(painter, rect, Vertical(rect, kBoxTop, kBoxBottom), 2);
    if (state == Qt::Checked) {
        painter.setPen(QPen(kMark, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPolyline(QPolygonF({{3.5, 6.5}, {5.5, 9}, {9.5, 3.5}}));
    } else if (state == Qt::PartiallyChecked) {
        painter.fillRect(QRectF(3, 5.5, 7, 2), kMark);
    }
}

void OptionBox(QPainter& painter, const QRectF& rect, bool on)
{
    painter.setPen(QPen(kFrame, 1));
    painter.setBrush(Vertical(rect, kBoxTop, kBoxBottom));
    painter.drawEllipse(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    if (on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kMark);
        // Unlike the tick, the dot follows rect: in a 13 by 13 box its centre is 6.5, 6.5 and it
        // spans 4 to 9 both ways.
        painter.drawEllipse(rect.center(), 2.5, 2.5);
    }
}

// A filled triangle pointing the given way, over the whole image.
QImage Arrow(Qt::ArrowType direction)
{
    const bool vertical = direction == Qt::UpArrow || direction == Qt::DownArrow;
    return Draw(vertical ? QSize(7, 4) : QSize(4, 7), [direction](QPainter& painter, QRectF) {
        // Draw has switched antialiasing on; it is off again here so that the slanted edges of so
        // small a shape stay hard instead of fading into half-transparent pixels.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kMark);
        switch (direction) {
        case Qt::UpArrow: painter.drawPolygon(QPolygonF({{0, 4}, {7, 4}, {3.5, 0}})); break;
        case Qt::DownArrow: painter.drawPolygon(QPolygonF({{0, 0}, {7, 0}, {3.5, 4}})); break;
        case Qt::LeftArrow: painter.drawPolygon(QPolygonF({{4, 0}, {4, 7}, {0, 3.5}})); break;
        // Serves RightArrow and any value not named above; those get the 4 by 7 canvas too, since
        // vertical is false for them.
        default: painter.drawPolygon(QPolygonF({{0, 0}, {0, 7}, {4, 3.5}})); break;
        }
    });
}

QImage Thumb(bool horizontal)
{
    const QSize size = horizontal ? QSize(kThumbLength, kFaceSize + 4) : QSize(kFaceSize + 4, kThumbLength);
    return Draw(size, [horizontal](QPainter& painter, QRectF rect) {
        Panel(painter, rect, Across(rect, horizontal, kThumbLight, kThumbDark), 3);
    });
}

QImage Track(bool horizontal)
{
    return Draw(QSize(kFaceSize, kFaceSize), [horizontal](QPainter& painter, QRectF rect) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(rect, kTrack);
        painter.setPen(kTrackEdge);
        if (horizontal) {
            painter.drawLine(QPointF(0, 0), QPointF(rect.width(), 0));
            // The last pixel row is height - 1, so 8 for a track of 9; a line at the height itself
            // would fall outside the image.
            painter.drawLine(QPointF(0, rect.height() - 1), QPointF(rect.width(), rect.height() - 1));
        } else {
            painter.drawLine(QPointF(0, 0), QPointF(0, rect.height()));
            painter.drawLine(QPointF(rect.width() - 1, 0), QPointF(rect.width() - 1, rect.height()));
        }
    });
}

// The entries must stand in the order of kNames, because Get uses the position of a name as the
// index here. The compiler rejects a surplus entry but not a swapped or a left-out one: a shorter
// list shifts the images behind the gap and leaves a null image at the end.
std::array<QImage, kNames.size()> DrawAll()
{
    const QSize box(kBoxSize, kBoxSize);
    const QSize face(kFaceSize, kFaceSize);
    return {
        Draw(box, [](QPainter& p, QRectF r) { CheckBox(p, r, Qt::Unchecked); }),
        Draw(box, [](QPainter& p, QRectF r) { CheckBox(p, r, Qt::Checked); }),
        Draw(box, [](QPainter& p, QRectF r) { CheckBox(p, r, Qt::PartiallyChecked); }),
        Draw(box, [](QPainter& p, QRectF r) { OptionBox(p, r, false); }),
        Draw(box, [](QPainter& p, QRectF r) { OptionBox(p, r, true); }),
        Arrow(Qt::UpArrow),
        Arrow(Qt::DownArrow),
        Arrow(Qt::LeftArrow),
        Arrow(Qt::RightArrow),
        Draw(face, [](QPainter& p, QRectF r) { Panel(p, r, Vertical(r, kFaceTop, kFaceBottom), 2); }),
        Draw(face, [](QPainter& p, QRectF r) { Panel(p, r, Vertical(r, kPushTop, kPushBottom), 2); }),
        Thumb(true),
        Thumb(false),
        Track(true),
        Track(false),
    };
}

} // namespace

const QImage& Get(std::string_view name)
{
    static const std::array<QImage, kNames.size()> images = DrawAll();
    // Static, so that the reference returned for an unknown name stays valid after the call.
    static const QImage none;
    // The comparison is exact, including upper and lower case: "ArrowUp" is found at position 5,
    // "arrowup" gives the null image.
    const auto found = std::find(kNames.begin(), kNames.end(), name);
    return found == kNames.end() ? none : images[std::size_t(found - kNames.begin())];
}

} // namespace app::StylerCtrlsImg
