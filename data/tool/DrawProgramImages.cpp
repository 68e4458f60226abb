// Build tool: draws the program folder's pictures (logos, splash, default product pictures)
// into the given folder as PNG files. Simple shapes only, so no font or display is needed.
// Usage: sv_draw_images <folder>

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QString>

#include <cstdio>
#include <functional>

namespace {

bool drawTo(const QString& path, QSize size, const std::function<void(QPainter&, QSize)>& paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, size);
    painter.end();
    return image.save(path, "PNG");
}

void logo(QPainter& painter, QSize size)
{
    const qreal w = size.width();
    painter.setBrush(QColor(42, 111, 176));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, w, w), w / 5, w / 5);
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygonF({{w * 0.25, w * 0.78}, {w * 0.5, w * 0.2}, {w * 0.75, w * 0.78}}));
}

void splash(QPainter& painter, QSize size)
{
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, QColor(29, 63, 102));
    gradient.setColorAt(1, QColor(111, 168, 220));
    painter.fillRect(QRect(QPoint(0, 0), size), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygonF({{200, 220}, {240, 80}, {280, 220}}));
    painter.setBrush(QColor(255, 255, 255, 128));
    painter.drawRect(60, 240, 360, 10);
}

void productIcon(QPainter& painter, QSize)
{
    painter.fillRect(0, 0, 32, 32, QColor(221, 221, 221));
    painter.fillRect(4, 10, 24, 13, QColor(85, 85, 85));
    painter.setBrush(QColor(136, 204, 136));
    painter.drawEllipse(QPointF(22, 16), 2, 2);
}

void devicePicture(QPainter& painter, QSize)
{
    painter.fillRect(0, 0, 160, 80, QColor(204, 204, 204));
    painter.fillRect(8, 12, 144, 56, QColor(51, 51, 51));
    painter.setBrush(QColor(102, 170, 102));
    painter.drawEllipse(QPointF(140, 40), 4, 4);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + "/";
    const bool ok = drawTo(folder + "logo_16x16.png", {16, 16}, logo) && drawTo(folder + "logo_32x32.png", {32, 32}, logo)
        && drawTo(folder + "about.png", {480, 300}, splash) && drawTo(folder + "deficon.png", {32, 32}, productIcon)
        && drawTo(folder + "defdevice.png", {160, 80}, devicePicture);
    if (!ok)
        std::fprintf(stderr, "cannot write the pictures into %s\n", argv[1]);
    return ok ? 0 : 1;
}
