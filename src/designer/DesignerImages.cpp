/*
 * Draws the designer's small pictures in code and hands them out by index or name. The name table
 * fixes the order: the first request for a valid index runs Draw over the whole table and keeps
 * the results in a static list, so a place in the table is also a place in the list. Draw picks a
 * shape function by name, and each shape starts from the same transparent square. A lookup by name
 * is turned into an index first, so both ways share one range check.
 */
#include "designer/DesignerImages.h"

#include <QPainter>
#include <QPainterPath>

#include <array>
#include <vector>

namespace designer {

namespace {

// The position is the index callers see, so moving a name changes what a stored index shows. The
// order is not sorted: Size6 is at 13 and Size5 at 14. A new name needs a higher
// kDesignerImageCount and a branch or table row in Draw, or it comes out blank.
constexpr std::array<std::string_view, kDesignerImageCount> kNames = {
    "ADD",           "import_system", "collapsed", "expanded", "unmute",   "off",        "signal",
    "on",            "mute",          "Size1",     "Size2",    "Size3",    "Size4",      "Size6",
    "Size5",         "windows",       "dummy",     "Rack",     "amp",      "GB",         "GBh",
    "GB_yellowback", "GB_yellow",     "GB_greenback", "GB_green", "GB_redback", "GB_red", "GB_blueback",
    "GB_blue",       "GBd",           "B",         "Bh",       "B_2",      "B_4",        "B_1",
    "B_3",           "BOp",           "Bp",        "Bd",       "null"};

constexpr int kSide = 16;

// The fill is needed because a new QImage has undefined pixels, which would show around the
// shapes.
QImage Blank()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A rounded option button: face colour, a lighter rim when hot, a coloured back when lit.
QImage Button(QColor face, QColor rim, bool round)
{
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is centred on the shape's edge, so it reaches 0.75 beyond it: from 1.5 - 0.75 =
    // 0.75 to 14.5 + 0.75 = 15.25, just inside the 16 pixels.
    p.setPen(QPen(rim, 1.5));
    p.setBrush(face);
    if (round)
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    else
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    return image;
}

// A zoom step: a square whose size grows with the step.
QImage ZoomStep(int step)
{
    QImage image = Blank();
    QPainter p(&image);
    // Step 1 gives a side of 5 placed at 5, step 6 a side of 15 placed at 0. A step of 7 would
    // give 17 and no longer fit.
    const int side = 3 + 2 * step;
    const int at = (kSide - side) / 2;
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(120, 170, 230));
    // A one-pixel outline adds a pixel to the width and height given, hence side - 1.
    p.drawRect(at, at, side - 1, side - 1);
    return image;
}

// The text is read as Latin-1, so a byte above 0x7F is one character; read as UTF-8, such a single
// byte would be malformed. Drawing text needs the GUI application to exist, so the set must not be
// asked for before that.
QImage Glyph(const char* text, QColor colour)
{
    QImage image = Blank();
    QPainter p(&image);
    QFont font;
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRect(0, 0, kSide, kSide), Qt::AlignCenter, QString::fromLatin1(text));
    return image;
}

QImage Speaker(bool muted)
{
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    QPainterPath path;
    path.moveTo(2, 6);
    path.lineTo(5, 6);
    path.lineTo(9, 2);
    path.lineTo(9, 14);
    path.lineTo(5, 10);
    path.lineTo(2, 10);
    path.closeSubpath();
    p.drawPath(path);
    // The body is already painted; from here the pen alone draws, a red cross when muted and a
    // green sound wave when not.
    p.setPen(QPen(muted ? QColor(210, 30, 30) : QColor(30, 150, 30), 1.5));
    if (muted) {
        p.drawLine(11, 5, 15, 11);
        p.drawLine(15, 5, 11, 11);
    } else {
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock:
        // starting at -60 and spanning 120 gives a wave that bulges to the right.
        p.drawArc(QRectF(8, 4, 6, 8), -60 * 16, 120 * 16);
    }
    return image;
}

QImage Lamp(QColor colour)
{
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(colour);
    p.drawEllipse(QRectF(3, 3, 10, 10));
    return image;
}

QImage RackPicture(bool amp)
{
    QImage image = Blank();
    QPainter p(&image);
    p.fillRect(1, 1, 14, 14, QColor(90, 90, 90));
    p.fillRect(3, 3, 10, 10, Qt::black);
    // The amp is the same rack with a light strip across the opening and a green lamp on it.
    if (amp) {
        p.fillRect(3, 6, 10, 4, QColor(200, 200, 200));
        p.fillRect(4, 7, 2, 2, QColor(0, 200, 0));
    }
    return image;
}

QImage Windows()
{
    QImage image = Blank();
    QPainter p(&image);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(QColor(230, 230, 230));
    p.drawRect(1, 3, 9, 8);
    // The second window is painted after the first so that it covers its corner. Its outline runs
    // from x 5 to 14, so the title bar of 8 pixels from x 6 fills the inside exactly.
    p.drawRect(5, 6, 9, 8);
    p.fillRect(6, 7, 8, 2, QColor(60, 100, 190));
    return image;
}

QImage Triangle(bool down)
{
    QImage image = Blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    const QPointF right[] = {{5, 3}, {12, 8}, {5, 13}};
    const QPointF below[] = {{3, 5}, {13, 5}, {8, 12}};
    p.drawPolygon(down ? below : right, 3);
    return image;
}

// Tests the families with a shape of their own first, then looks for the exact name in the button
// table. As the table compares whole names, GB and GB_red cannot be mixed up.
QImage Draw(std::string_view name)
{
    const QColor grey(150, 150, 150), rim(80, 80, 80), hot(120, 160, 230), dim(200, 200, 200);
    if (name == "ADD")
        return Glyph("+", QColor(20, 130, 20));
    if (name == "import_system")
        return Glyph("\xbb", QColor(40, 80, 170));
    if (name == "collapsed" || name == "expanded")
        return Triangle(name == "expanded");
    if (name == "unmute" || name == "mute")
        return Speaker(name == "mute");
    if (name == "off")
        return Lamp(QColor(60, 60, 60));
    if (name == "signal")
        return Lamp(QColor(255, 135, 0));
    if (name == "on")
        return Lamp(QColor(0, 210, 0));
    // The digit after the prefix is the step, so Size3 gives 3 and a square of side 9. A name with
    // this prefix must have a digit there, and just one, since only that character is read.
    if (name.substr(0, 4) == "Size")
        return ZoomStep(name[4] - '0');
    if (name == "windows")
        return Windows();
    if (name == "Rack" || name == "amp")
        return RackPicture(name == "amp");
    struct Look {
        std::string_view name;
        QColor face;
        QColor rim;
        bool round;
    };
    // The GB rows are square buttons and the B rows round ones. B_1 to B_4 have the same faces as
    // GB_yellow, GB_green, GB_red and GB_blue, so change a colour in both places.
    const Look looks[] = {
        {"GB", grey, rim, false},           {"GBh", grey, hot, false},
        {"GB_yellowback", QColor(250, 240, 150), rim, false}, {"GB_yellow", QColor(240, 210, 0), rim, false},
        {"GB_greenback", QColor(170, 235, 170), rim, false},  {"GB_green", QColor(0, 190, 60), rim, false},
        {"GB_redback", QColor(245, 170, 170), rim, false},    {"GB_red", QColor(220, 30, 30), rim, false},
        {"GB_blueback", QColor(170, 200, 245), rim, false},   {"GB_blue", QColor(40, 90, 220), rim, false},
        {"GBd", dim, dim, false},           {"B", grey, rim, true},
        {"Bh", grey, hot, true},            {"B_1", QColor(240, 210, 0), rim, true},
        {"B_2", QColor(0, 190, 60), rim, true}, {"B_3", QColor(220, 30, 30), rim, true},
        {"B_4", QColor(40, 90, 220), rim, true}, {"BOp", QColor(110, 110, 110), rim, true},
        {"Bp", QColor(90, 90, 90), hot, true},  {"Bd", dim, dim, true},
    };
    for (const Look& look : looks)
        if (look.name == name)
            return Button(look.face, look.rim, look.round);
    return Blank(); // "dummy" and "null"
}

// The static is filled once, on the first call, and lives until the program ends, so the reference
// stays valid.
const std::vector<QImage>& Images()
{
    static const std::vector<QImage> images = [] {
        std::vector<QImage> all;
        for (std::string_view name : kNames)
            all.push_back(Draw(name));
        return all;
    }();
    return images;
}

} // namespace

// A plain search from the front, with case counting; for repeated drawing, keep the index.
int DesignerImageIndex(std::string_view name)
{
    for (int i = 0; i < kDesignerImageCount; ++i)
        if (kNames[static_cast<size_t>(i)] == name)
            return i;
    return -1;
}

// An index out of range gives a null QImage, while dummy and null give a real transparent one of
// 16 by 16. The copy shares its pixels until it is changed, so painting on it leaves the set as it
// is.
QImage DesignerImage(int index)
{
    if (index < 0 || index >= kDesignerImageCount)
        return {};
    return Images()[static_cast<size_t>(index)];
}

// An unknown name becomes -1, which the range check turns into the empty image.
QImage DesignerImage(std::string_view name) { return DesignerImage(DesignerImageIndex(name)); }

} // namespace designer
