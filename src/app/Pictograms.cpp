/*
 * Paints a named picture by looking up a drawing function and running it on a scaled painter. The
 * small shape functions work in one 24-unit square, Drawings() combines them under their names in
 * a map, and DrawPictogram strips the size suffix, finds the entry and scales. Within a picture
 * the order of calls is the stacking order, as later shapes cover earlier ones. The shape
 * functions leave their pen, brush and font behind, so a new one must set what it needs before it
 * draws; DrawPictogram restores the caller's painter at the end.
 */
#include "app/Pictograms.h"

#include <QPainter>
#include <QPainterPath>

#include <functional>
#include <map>

namespace app {

namespace {

const QColor kInk(48, 48, 48);
const QColor kFolder(232, 184, 72);
const QColor kDisk(64, 112, 192);
const QColor kGo(40, 160, 72);
const QColor kSend(232, 120, 32);
const QColor kStop(208, 48, 48);
const QColor kDevice(96, 104, 120);
const QColor kScreen(120, 176, 224);
const QColor kInfo(48, 112, 208);

// Draws nothing itself: it sets the pen and brush for the shapes that follow, until the next
// change. The width is in grid units and scales with the picture, so 1.2 becomes 2.4 pixels at
// size 48.
void Outline(QPainter& p, const QColor& fill, qreal width = 1.2)
{
    p.setPen(QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
}

void Folder(QPainter& p)
{
    Outline(p, kFolder.darker(115));
    // The tab reaches from 5 to 9 and the front starts at 7.5, so the front, drawn second, hides
    // the tab's lower edge.
    p.drawRoundedRect(QRectF(2, 5, 9, 4), 1, 1);
    Outline(p, kFolder);
    p.drawRoundedRect(QRectF(2, 7.5, 20, 13), 1.5, 1.5);
}

void Disk(QPainter& p)
{
    Outline(p, kDisk);
    QPainterPath body;
    body.moveTo(3, 3);
    body.lineTo(18, 3);
    body.lineTo(21, 6);
    body.lineTo(21, 21);
    body.lineTo(3, 21);
    body.closeSubpath();
    p.drawPath(body);
    Outline(p, QColor(230, 230, 230));
    p.drawRect(QRectF(7, 3, 9, 6));
    Outline(p, Qt::white);
    p.drawRect(QRectF(6, 13, 12, 8));
}

// A thick arrow from `from` to `to` with its head at `to`.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour)
{
    const QLineF line(from, to);
    // The direction comes from the line itself, so the two points must differ, and they should lie
    // more than the 5 units of the head apart. From (12, 19) to (12, 2) the direction is (0, -1)
    // and the normal (1, 0); the base lies at (12, 7) and the head's corners at (16, 7) and (8,
    // 7).
    const QLineF unit = line.unitVector();
    const QPointF direction(unit.dx(), unit.dy());
    const QPointF normal(-direction.y(), direction.x());
    const QPointF base = to - direction * 5.0;
    p.setPen(QPen(colour, 3.0, Qt::SolidLine, Qt::FlatCap));
    // The shaft stops at the base with a flat cap; drawn on to the tip, its 3 units of width would
    // blunt the point.
    p.drawLine(from, base);
    p.setPen(QPen(colour.darker(130), 1.0));
    p.setBrush(colour);
    p.drawPolygon(QPolygonF{to, base + normal * 4.0, base - normal * 4.0});
}

void Badge(QPainter& p, const QString& text)
{
    Outline(p, kInfo, 1.0);
    p.drawEllipse(QRectF(12, 12, 11, 11));
    QFont font = p.font();
    // A pixel size is measured in the painter's units, so the text grows with the grid; a point
    // size would also depend on the device's resolution. The circle has room for about one
    // character.
    font.setPixelSize(9);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(12, 12, 11, 11), Qt::AlignCenter, text);
}

// Takes up the 7 units below top. The line's ends and middle, at 5, 12 and 19, are the centres of
// the three boxes, which are drawn last to cover it.
void Network(QPainter& p, qreal top)
{
    p.setPen(QPen(kInk, 1.5));
    p.drawLine(QPointF(5, top + 3), QPointF(19, top + 3));
    p.drawLine(QPointF(12, top), QPointF(12, top + 3));
    Outline(p, kScreen, 1.0);
    for (qreal x : {2.0, 9.0, 16.0})
        p.drawRect(QRectF(x, top + 3, 6, 4));
}

void Computer(QPainter& p, qreal top)
{
    Outline(p, kScreen);
    p.drawRoundedRect(QRectF(5, top, 14, 9), 1, 1);
    p.setPen(QPen(kInk, 2));
    p.drawLine(QPointF(12, top + 9), QPointF(12, top + 11));
    p.drawLine(QPointF(8, top + 11.5), QPointF(16, top + 11.5));
}

void Speaker(QPainter& p)
{
    Outline(p, kDevice.lighter(150));
    p.drawPolygon(QPolygonF{{2, 9}, {6, 9}, {12, 4}, {12, 20}, {6, 15}, {2, 15}});
}

// The box bounds the centres of the strokes: the round caps reach 1.3 units, half the pen's width,
// beyond it. Leave that margin at the edge of the grid.
void Cross(QPainter& p, QRectF box, const QColor& colour)
{
    p.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
}

void Magnifier(QPainter& p, QPointF centre, qreal radius)
{
    p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
    // The handle starts 0.75 of the radius along both axes, about 1.06 radii from the centre and
    // so just outside the rim. The lens comes afterwards and covers the handle's round cap.
    const QPointF handle = centre + QPointF(radius * 0.75, radius * 0.75);
    p.drawLine(handle, handle + QPointF(radius * 0.8, radius * 0.8));
    Outline(p, QColor(220, 236, 252), 2.0);
    p.drawEllipse(centre, radius, radius);
}

void Rack(QPainter& p)
{
    Outline(p, kDevice);
    p.drawRoundedRect(QRectF(2, 8, 20, 9), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(kGo.lighter(130));
    p.drawEllipse(QPointF(5.5, 12.5), 1.5, 1.5);
    p.setBrush(QColor(200, 200, 200));
    for (qreal x : {10.0, 13.0, 16.0, 19.0})
        p.drawRect(QRectF(x - 0.8, 10.5, 1.6, 4));
}

void Meter(QPainter& p)
{
    Outline(p, QColor(32, 32, 40));
    p.drawRoundedRect(QRectF(2, 2, 20, 20), 2, 2);
    const QColor colours[] = {kGo, kGo, QColor(232, 208, 40), kStop};
    const qreal heights[] = {9, 13, 16, 11};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        // The bars stand on a common base at y = 20, so each top is 20 minus its height: the third
        // starts at x = 12.5 and reaches from 4 down to 20. A step of 4 and a width of 3 leave a
        // gap of 1.
        p.drawRect(QRectF(4.5 + i * 4.0, 20 - heights[i], 3, heights[i]));
    }
}

void Layout(QPainter& p)
{
    Outline(p, Qt::white);
    p.drawRect(QRectF(2, 3, 20, 18));
    Outline(p, kScreen);
    p.drawRect(QRectF(2, 3, 7, 18));
    p.setPen(QPen(kInk, 1.2));
    p.drawLine(QPointF(9, 12), QPointF(22, 12));
}

void Power(QPainter& p)
{
    p.setPen(QPen(kStop, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
    // Starting at 120 and sweeping 300 degrees ends at 60, which leaves a gap round the top for
    // the vertical stroke.
    p.drawArc(QRectF(4, 5, 16, 16), 120 * 16, 300 * 16);
    p.drawLine(QPointF(12, 2.5), QPointF(12, 11));
}

void Circled(QPainter& p, const QColor& colour, const QString& text)
{
    Outline(p, colour);
    p.drawEllipse(QRectF(2, 2, 20, 20));
    QFont font = p.font();
    font.setPixelSize(15);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, text);
}

void Gear(QPainter& p)
{
    Outline(p, QColor(150, 160, 176));
    QPainterPath gear;
    for (int tooth = 0; tooth < 8; ++tooth) {
        QTransform turn;
        // The tooth is defined round the origin: the transform turns it there first and then moves
        // it to the grid's centre. In the opposite order it would swing round the picture's
        // corner.
        turn.translate(12, 12);
        turn.rotate(tooth * 45.0);
        gear.addPolygon(turn.map(QPolygonF(QRectF(-2, -11, 4, 5))));
    }
    gear.addEllipse(QPointF(12, 12), 7.5, 7.5);
    // The teeth reach inside the body's circle. simplified() merges them into one outline; without
    // it the overlaps would show inner edges and, under the path's odd-even fill, holes.
    p.drawPath(gear.simplified());
    Outline(p, Qt::white);
    p.drawEllipse(QPointF(12, 12), 3, 3);
}

void Lock(QPainter& p)
{
    p.setPen(QPen(kInk, 2.4));
    p.setBrush(Qt::NoBrush);
    // The upper half of the ellipse ends at its middle height, y = 9, exactly where the two
    // straight sides take over.
    p.drawArc(QRectF(7, 3, 10, 12), 0, 180 * 16);
    p.drawLine(QPointF(7, 9), QPointF(7, 11));
    p.drawLine(QPointF(17, 9), QPointF(17, 11));
    Outline(p, kFolder);
    p.drawRoundedRect(QRectF(4, 11, 16, 11), 1.5, 1.5);
}

void Trash(QPainter& p)
{
    Outline(p, QColor(180, 188, 200));
    p.drawPolygon(QPolygonF{{5, 7}, {19, 7}, {17.5, 22}, {6.5, 22}});
    p.drawRect(QRectF(3, 4, 18, 3));
    p.setPen(QPen(kInk, 1.2));
    for (qreal x : {9.0, 12.0, 15.0})
        p.drawLine(QPointF(x, 10), QPointF(x, 19));
}

void List(QPainter& p)
{
    Outline(p, Qt::white);
    p.drawRect(QRectF(3, 2, 18, 20));
    p.setPen(QPen(kInfo, 2));
    for (qreal y : {7.0, 12.0, 17.0})
        p.drawLine(QPointF(6, y), QPointF(18, y));
}

void Books(QPainter& p, bool pen)
{
    const QColor colours[] = {kStop, kDisk, kGo};
    for (int i = 0; i < 3; ++i) {
        Outline(p, colours[i], 1.0);
        p.drawRect(QRectF(3 + i * 5.5, 4, 5, 17));
    }
    if (pen)
        Arrow(p, QPointF(22, 2), QPointF(14, 12), kSend);
}

void Pen(QPainter& p)
{
    Outline(p, kFolder);
    p.drawPolygon(QPolygonF{{17, 3}, {21, 7}, {8, 20}, {3, 21}, {4, 16}});
}

void CircleArrow(QPainter& p, const QColor& colour)
{
    p.setPen(QPen(colour, 3, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // From the top the arc runs 270 degrees counter-clockwise to the right-hand side, leaving the
    // upper right quarter open. The head is centred on the arc's start at (12, 4) and points
    // right, so the arrow reads as clockwise.
    p.drawArc(QRectF(4, 4, 16, 16), 90 * 16, 270 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(QPolygonF{{12, 0.5}, {17, 4}, {12, 7.5}});
}

void Plug(QPainter& p)
{
    Outline(p, QColor(200, 204, 212));
    p.drawRect(QRectF(4, 6, 16, 14));
    Outline(p, kInk, 1.0);
    p.drawRect(QRectF(8, 10, 8, 6));
    p.setPen(QPen(QColor(232, 196, 64), 1));
    for (qreal x : {9.5, 11.5, 13.5, 15.0})
        p.drawLine(QPointF(x, 10.5), QPointF(x, 13));
}

void Plus(QPainter& p, QPointF centre, const QColor& colour)
{
    Outline(p, colour, 1.0);
    p.drawEllipse(centre, 5, 5);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(centre - QPointF(3, 0), centre + QPointF(3, 0));
    p.drawLine(centre - QPointF(0, 3), centre + QPointF(0, 3));
}

// A label tag on a string: what kind of device it is.
void Tag(QPainter& p)
{
    Outline(p, kFolder);
    p.drawPolygon(QPolygonF{{3, 12}, {10, 5}, {21, 5}, {21, 19}, {10, 19}});
    Outline(p, Qt::white, 1.0);
    p.drawEllipse(QPointF(9, 12), 1.8, 1.8);
    p.setPen(QPen(kInk, 1.6));
    for (qreal y : {10.0, 14.0})
        p.drawLine(QPointF(13, y), QPointF(19, y));
}

using Drawing = std::function<void(QPainter&)>;

const std::map<QString, Drawing>& Drawings()
{
    // Built by the first call and only read afterwards. C++ guards the initialisation of a local
    // static, so threads may make that first call together.
    static const std::map<QString, Drawing> drawings = [] {
        std::map<QString, Drawing> d;
        d["LoadSys"] = [](QPainter& p) {
            Folder(p);
            Arrow(p, QPointF(12, 19), QPointF(12, 2), kGo);
        };
        // An alias copies the function stored so far, so its source must be entered above it.
        // Otherwise operator[] would create an empty function, and drawing the alias would throw.
        d["open"] = d["LoadSys"];
        d["StoreSys"] = [](QPainter& p) { Disk(p); };
        d["save"] = d["StoreSys"];
        // Adds LoadSys1 to LoadSys8. slot is captured by value because the functions outlive the
        // loop, and the arrow stands at x = 7 instead of 12 so that its head ends at 11, clear of
        // the badge.
        for (int slot = 1; slot <= 8; ++slot)
            d["LoadSys" + QString::number(slot)] = [slot](QPainter& p) {
                Folder(p);
                Arrow(p, QPointF(7, 18), QPointF(7, 2), kGo);
                Badge(p, QString::number(slot));
            };
        d["RFN"] = [](QPainter& p) {
            Network(p, 0);
            Computer(p, 12);
            Arrow(p, QPointF(21, 6), QPointF(21, 20), kGo);
        };
        d["STN"] = [](QPainter& p) {
            Network(p, 0);
            Computer(p, 12);
            Arrow(p, QPointF(21, 20), QPointF(21, 6), kSend);
        };
        d["NetScn"] = [](QPainter& p) {
            Network(p, 14);
            Magnifier(p, QPointF(10, 8), 5.5);
        };
        d["mBridge"] = [](QPainter& p) { Meter(p); };
        d["sidebar"] = [](QPainter& p) { Layout(p); };
        d["Mute"] = [](QPainter& p) {
            Speaker(p);
            Cross(p, QRectF(15, 8, 7, 8), kStop);
        };
        d["DeMute"] = [](QPainter& p) {
            Speaker(p);
            p.setPen(QPen(kGo, 2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Both arcs run from -50 to +50 degrees, the right-hand side of their ellipses, and so
            // read as two sound waves in front of the speaker.
            p.drawArc(QRectF(8, 7, 8, 10), -50 * 16, 100 * 16);
            p.drawArc(QRectF(7, 3, 15, 18), -50 * 16, 100 * 16);
        };
        d["StoreDevParam"] = [](QPainter& p) {
            Rack(p);
            Arrow(p, QPointF(12, 0), QPointF(12, 12), kDisk);
            Outline(p, kGo, 1.0);
            p.drawRect(QRectF(4, 19, 16, 3));
        };
        d["exit"] = [](QPainter& p) { Power(p); };
        d["exit_3"] = d["exit"];
        d["shutdown"] = d["exit"];
        d["info"] = [](QPainter& p) { Circled(p, kInfo, "i"); };
        d["help"] = [](QPainter& p) { Circled(p, kGo, "?"); };
        d["syssetting"] = [](QPainter& p) { Gear(p); };
        d["usermode"] = d["syssetting"];
        d["crypt"] = [](QPainter& p) { Lock(p); };
        d["clearsys"] = [](QPainter& p) { Trash(p); };
        d["remove"] = [](QPainter& p) { Cross(p, QRectF(5, 5, 14, 14), kStop); };
        d["devlist"] = [](QPainter& p) { List(p); };
        d["devupdate"] = [](QPainter& p) {
            Rack(p);
            CircleArrow(p, kGo);
        };
        d["Reload"] = [](QPainter& p) { CircleArrow(p, kGo); };
        d["update"] = d["Reload"];
        d["libover"] = [](QPainter& p) { Books(p, false); };
        d["Library"] = d["libover"];
        d["libedit"] = [](QPainter& p) { Books(p, true); };
        d["rename"] = [](QPainter& p) { Pen(p); };
        d["pen"] = d["rename"];
        d["interface"] = [](QPainter& p) { Plug(p); };
        d["RJ45"] = d["interface"];
        d["B6"] = [](QPainter& p) { // connect again
            Plug(p);
            Plus(p, QPointF(17, 17), kGo);
        };
        d["B5"] = [](QPainter& p) { // disconnect
            Plug(p);
            Cross(p, QRectF(14, 14, 7, 7), kStop);
        };
        d["Toggle"] = [](QPainter& p) { // turn a direction round
            Arrow(p, QPointF(8, 3), QPointF(8, 21), kGo);
            Arrow(p, QPointF(16, 21), QPointF(16, 3), kSend);
        };
        d["Proper"] = [](QPainter& p) { Tag(p); };
        d["AddDev"] = [](QPainter& p) {
            Rack(p);
            Plus(p, QPointF(17, 17), kGo);
        };
        return d;
    }();
    return drawings;
}

} // namespace

// Removes at most one suffix, with case respected: "open_24" gives "open", while "exit_3" ends in
// none of them, stays whole and needs its own entry in the map.
QString PictogramBase(const QString& name)
{
    for (const char* suffix : {"_24", "_48", "_16", "_S"})
        if (name.endsWith(suffix))
            return name.chopped(int(qstrlen(suffix)));
    return name;
}

bool DrawPictogram(QPainter& painter, const QString& name, int size)
{
    const auto& drawings = Drawings();
    const auto found = drawings.find(PictogramBase(name));
    // Returning before save() leaves the painter untouched for a name without a picture, so the
    // caller can draw something else.
    if (found == drawings.end())
        return false;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Size 48 gives a factor of 2. The picture starts at the painter's current origin, so a caller
    // who wants it elsewhere must translate first.
    painter.scale(size / 24.0, size / 24.0);
    found->second(painter);
    painter.restore();
    return true;
}

} // namespace app
