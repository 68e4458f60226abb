// Build tool: draws the program folder's pictures as PNG files: into its "Grafik" folder the
// logos, splash, default product pictures, the image sliders' groove and knob, the gain slider
// of the designer's group tile (GroupSlider_*.png) and the device pages' vertical faders
// (Fader_*.png), each at the size the pages give it, and into the folder itself the error mark
// of device pages. Simple shapes only, so no font or display is needed.
// Usage: sv_draw_images <program folder>

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QString>

#include <cstdio>
#include <algorithm>
#include <functional>

namespace {

// Paints one picture off screen and saves it. The size is given once and reaches both the image
// and the paint function, so the two cannot disagree. The result is false when the file cannot be
// saved; QImage::save creates no folders, so the target folder has to exist before the tool runs.
bool drawTo(const QString& path, QSize size, const std::function<void(QPainter&, QSize)>& paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Without this fill, whatever a paint function leaves
    // untouched, such as the area outside a rounded corner, would be saved as noise instead of
    // transparency.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, size);
    // The painter must let go of the image before the image is saved.
    painter.end();
    return image.save(path, "PNG");
}

void logo(QPainter& painter, QSize size)
{
    // Everything is a fraction of the width and the height is ignored, so the size has to be
    // square. At 32 pixels the corner radius is 6.4, at 16 pixels it is 3.2.
    const qreal w = size.width();
    painter.setBrush(QColor(42, 111, 176));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, w, w), w / 5, w / 5);
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygonF({{w * 0.25, w * 0.78}, {w * 0.5, w * 0.2}, {w * 0.75, w * 0.78}}));
}

void splash(QPainter& painter, QSize size)
{
    // Only the background follows the size. The triangle and the bar below have fixed coordinates,
    // both centred on x = 240, and so fit a picture 480 pixels wide.
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, QColor(29, 63, 102));
    gradient.setColorAt(1, QColor(111, 168, 220));
    painter.fillRect(QRect(QPoint(0, 0), size), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygonF({{200, 220}, {240, 80}, {280, 220}}));
    // Alpha 128 is about half opaque, so the gradient shines through the bar.
    painter.setBrush(QColor(255, 255, 255, 128));
    painter.drawRect(60, 240, 360, 10);
}

void productIcon(QPainter& painter, QSize)
{
    // Fixed coordinates for a 32 x 32 picture; another size given to drawTo would not scale them.
    painter.fillRect(0, 0, 32, 32, QColor(221, 221, 221));
    painter.fillRect(4, 10, 24, 13, QColor(85, 85, 85));
    painter.setBrush(QColor(136, 204, 136));
    painter.drawEllipse(QPointF(22, 16), 2, 2);
}

void devicePicture(QPainter& painter, QSize)
{
    // Drawn for exactly 160 x 80: the dark front keeps 8 pixels free at the sides and 12 above and
    // below. No pen is set, so the lamp gets the painter's default thin black outline.
    painter.fillRect(0, 0, 160, 80, QColor(204, 204, 204));
    painter.fillRect(8, 12, 144, 56, QColor(51, 51, 51));
    painter.setBrush(QColor(102, 170, 102));
    painter.drawEllipse(QPointF(140, 40), 4, 4);
}

// Front views of the product line for the rack designer's tiles: 19-inch units (482 pixels
// wide, one pixel a millimetre) and self-powered boxes.
void rackFront(QPainter& painter, QSize size, int channels, const QColor& accent)
{
    const int w = size.width();
    const int h = size.height();
    painter.fillRect(0, 0, w, h, QColor(40, 42, 46));
    painter.fillRect(0, 0, 18, h, QColor(70, 72, 78));
    painter.fillRect(w - 18, 0, 18, h, QColor(70, 72, 78));
    painter.setBrush(QColor(20, 20, 20));
    painter.setPen(Qt::NoPen);
    // x = 9 is the middle of the 18 pixel wide ear. With a height of 89 the holes sit at y = 22
    // and y = 67.
    for (int x : {9, w - 9})
        for (int y : {h / 4, h - h / 4})
            painter.drawEllipse(QPointF(x, y), 3, 3);
    painter.fillRect(30, h / 2 - 2, 60, 4, accent);
    for (int c = 0; c < channels; ++c) {
        // Each channel takes 34 pixels, a 26 pixel slot and a gap of 8. Eight channels end at 120
        // + 7 * 34 + 26 = 384, left of the knob, which starts at x = 400 on the 2-unit front. A
        // ninth would reach 418 and run under the knob.
        const int x = 120 + c * 34;
        painter.fillRect(x, h / 2 - h / 6, 26, h / 3, QColor(18, 18, 18));
        painter.setBrush(QColor(80, 200, 90));
        painter.drawEllipse(QPointF(x + 13, h / 2 - h / 6 - 6), 2.5, 2.5);
    }
    painter.setBrush(QColor(210, 210, 210));
    painter.drawEllipse(QPointF(w - 60, h / 2), h / 4, h / 4);
}

void column(QPainter& painter, QSize size, int drivers)
{
    const int w = size.width();
    const int h = size.height();
    painter.fillRect(0, 0, w, h, QColor(30, 30, 32));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(70, 70, 74));
    // Kept as a fraction, because 280 pixels for 12 drivers give steps of 23.33; whole-number
    // steps would leave a gap at the bottom. The vertical radius is capped by the step so that
    // neighbours never touch: 60 x 600 with 12 drivers gives circles of radius 21, 50 x 600 with
    // 24 gives flat ellipses of 17.5 by 10.5.
    const qreal step = qreal(h) / drivers;
    for (int i = 0; i < drivers; ++i)
        painter.drawEllipse(QPointF(w / 2.0, step * (i + 0.5)), w * 0.35, std::min(w * 0.35, step * 0.42));
    // Painted last, because it overlaps the lowest driver.
    painter.fillRect(w / 2 - 3, h - 8, 6, 4, QColor(80, 160, 230));
}

void wallPanel(QPainter& painter, QSize size)
{
    painter.fillRect(0, 0, size.width(), size.height(), QColor(235, 235, 230));
    painter.fillRect(14, 14, size.width() - 28, 40, QColor(40, 60, 90));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(90, 90, 90));
    // The centres 24, 48, 72 and 96 with radius 8 span 16 to 104, centred in a panel 120 pixels
    // wide.
    for (int i = 0; i < 4; ++i)
        painter.drawEllipse(QPointF(24 + i * 24, 84), 8, 8);
}

bool drawProductPictures(const QString& folder)
{
    // The returned painter captures by value, since it is used after this lambda has returned and
    // its parameters are gone.
    const auto front = [](int channels, QColor accent) {
        return [channels, accent](QPainter& p, QSize s) { rackFront(p, s, channels, accent); };
    };
    const auto drivers = [](int count) { return [count](QPainter& p, QSize s) { column(p, s, count); }; };
    // The chain stops at the first picture that fails, so the later ones are not drawn.
    return drawTo(folder + "amp_2u.png", {482, 89}, front(8, QColor(230, 120, 40)))
        && drawTo(folder + "amp_1u.png", {482, 44}, front(4, QColor(230, 120, 40)))
        && drawTo(folder + "processor_1u.png", {482, 44}, front(6, QColor(60, 150, 230)))
        && drawTo(folder + "column.png", {60, 600}, drivers(12)) && drawTo(folder + "beam_array.png", {50, 600}, drivers(24))
        && drawTo(folder + "wall_panel.png", {120, 120}, wallPanel)
        // The columns at the size their device pages show them.
        && drawTo(folder + "column_page.png", {28, 280}, drivers(12))
        && drawTo(folder + "beam_array_page.png", {24, 280}, drivers(24));
}

// The image sliders take the groove's size, so it is drawn at the size the pages give their
// sliders; the second groove and knob are the hot (hovered) looks.
constexpr QSize kSliderGroove{200, 22};
// Two pixels lower than its groove, as is the group slider's knob below. Change them together.
constexpr QSize kSliderKnob{12, 20};
// The gain slider on the page of the designer's group tile (80 x 120 pixels).
constexpr QSize kGroupSliderGroove{72, 20};
constexpr QSize kGroupSliderKnob{10, 18};

void sliderGroove(QPainter& painter, QSize size, const QColor& face)
{
    painter.fillRect(QRect(QPoint(0, 0), size), face);
    const int middle = size.height() / 2;
    painter.fillRect(QRect(4, middle - 2, size.width() - 8, 4), QColor(64, 70, 80));
    painter.setPen(QColor(128, 136, 148));
    for (int i = 0; i <= 10; ++i) {
        // Multiplying before dividing keeps the rounding error from growing: at width 200 the last
        // mark is 6 + 10 * 188 / 10 = 194, while dividing first would end at 186. The margin of 6
        // is half the width of the 12 pixel knob.
        const int x = 6 + i * (size.width() - 12) / 10;
        painter.drawLine(x, size.height() - 4, x, size.height() - (i % 5 == 0 ? 1 : 2));
    }
}

void sliderKnob(QPainter& painter, QSize size, const QColor& face)
{
    painter.setPen(QColor(64, 70, 80));
    painter.setBrush(face);
    // The half pixel inset puts the one pixel outline on whole pixels, so antialiasing does not
    // smear it and no edge is cut off.
    painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 2, 2);
    painter.setPen(QColor(20, 24, 30));
    painter.drawLine(size.width() / 2, 4, size.width() / 2, size.height() - 5);
}

// name_back.png, name_back2.png, name_button.png and name_button2.png.
bool drawSliderImages(const QString& folder, const QString& name, QSize grooveSize, QSize knobSize)
{
    const auto groove = [](QColor face) { return [face](QPainter& p, QSize s) { sliderGroove(p, s, face); }; };
    const auto knob = [](QColor face) { return [face](QPainter& p, QSize s) { sliderKnob(p, s, face); }; };
    const QString path = folder + name;
    // The normal and hot pictures share size and shape and differ only in the face colour, so
    // nothing shifts when one replaces the other.
    return drawTo(path + "_back.png", grooveSize, groove(QColor(212, 216, 222)))
        && drawTo(path + "_back2.png", grooveSize, groove(QColor(226, 230, 236)))
        && drawTo(path + "_button.png", knobSize, knob(QColor(232, 235, 240)))
        && drawTo(path + "_button2.png", knobSize, knob(QColor(170, 200, 232)));
}

// A channel fader: a vertical groove with marks every tenth of its travel, and a fader cap.
constexpr QSize kFaderGroove{30, 150};
// faderGroove takes its end margins from this height, so changing the cap also moves the slot and
// the marks.
constexpr QSize kFaderCap{28, 14};

void faderGroove(QPainter& painter, QSize size, const QColor& face)
{
    painter.fillRect(QRect(QPoint(0, 0), size), face);
    const int middle = size.width() / 2;
    // The slot covers the path of the cap's centre, which stays half a cap from either end: 7 to
    // 143 in a groove 150 high.
    painter.fillRect(QRect(middle - 2, kFaderCap.height() / 2, 4, size.height() - kFaderCap.height()), QColor(40, 44, 52));
    painter.setPen(QColor(128, 136, 148));
    const int travel = size.height() - kFaderCap.height();
    for (int i = 0; i <= 10; ++i) {
        // With a travel of 136 the marks run from y = 7 over 75 in the middle to 143.
        const int y = kFaderCap.height() / 2 + i * travel / 10;
        const int length = i % 5 == 0 ? 7 : 4;
        painter.drawLine(1, y, length, y);
        // Mirrors the left mark: a long one covers x = 1 to 7 on the left and 22 to 28 on the
        // right of a 30 pixel groove.
        painter.drawLine(size.width() - 1 - length, y, size.width() - 2, y);
    }
}

void faderCap(QPainter& painter, QSize size, const QColor& face)
{
    painter.setPen(QColor(40, 44, 52));
    painter.setBrush(face);
    painter.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 2, 2);
    painter.setPen(QColor(250, 250, 250));
    painter.drawLine(3, size.height() / 2, size.width() - 4, size.height() / 2);
}

bool drawFaderImages(const QString& folder)
{
    const auto groove = [](QColor face) { return [face](QPainter& p, QSize s) { faderGroove(p, s, face); }; };
    const auto cap = [](QColor face) { return [face](QPainter& p, QSize s) { faderCap(p, s, face); }; };
    return drawTo(folder + "Fader_back.png", kFaderGroove, groove(QColor(212, 216, 222)))
        && drawTo(folder + "Fader_back2.png", kFaderGroove, groove(QColor(226, 230, 236)))
        && drawTo(folder + "Fader_knob.png", kFaderCap, cap(QColor(70, 76, 88)))
        && drawTo(folder + "Fader_knob2.png", kFaderCap, cap(QColor(52, 110, 176)));
}

// The mark a page object shows while its value carries an error: a yellow warning triangle.
void warningMark(QPainter& painter, QSize size)
{
    // Only the width counts, so the picture must be square. At 14 pixels the bar runs from y = 4.2
    // to about 9.5 and the dot from 10.6 to 12.6, just above the base line.
    const qreal w = size.width();
    painter.setPen(QPen(QColor(120, 80, 0), 1));
    painter.setBrush(QColor(255, 204, 0));
    painter.drawPolygon(QPolygonF({{w / 2, 0.5}, {w - 0.5, w - 0.5}, {0.5, w - 0.5}}));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRect(QRectF(w / 2 - 1, w * 0.3, 2, w * 0.38));
    painter.drawRect(QRectF(w / 2 - 1, w * 0.76, 2, 2));
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage, 1 that a picture could not be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString programFolder = QString::fromLocal8Bit(argv[1]) + "/";
    const QString folder = programFolder + "Grafik/";
    // Pictures written before a failure stay in place, and the message names only the folder, not
    // the picture that failed.
    const bool ok = drawTo(programFolder + "warning2.png", {14, 14}, warningMark)
        && drawTo(folder + "logo_16x16.png", {16, 16}, logo) && drawTo(folder + "logo_32x32.png", {32, 32}, logo)
        && drawTo(folder + "about.png", {480, 300}, splash) && drawTo(folder + "deficon.png", {32, 32}, productIcon)
        && drawTo(folder + "defdevice.png", {160, 80}, devicePicture)
        && drawTo(folder + "defimage.png", {160, 80}, devicePicture)
        && drawSliderImages(folder, "Slider", kSliderGroove, kSliderKnob)
        && drawSliderImages(folder, "GroupSlider", kGroupSliderGroove, kGroupSliderKnob)
        && drawFaderImages(folder) && drawProductPictures(folder);
    if (!ok)
        std::fprintf(stderr, "cannot write the pictures into %s\n", argv[1]);
    return ok ? 0 : 1;
}
