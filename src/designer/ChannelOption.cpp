/*
 * Paints a checkable button from four images loaded once at construction. Each paint picks one by
 * the button's state, stretches it over the whole button and writes the number in black or white
 * by the brightness of the image's centre.
 */
#include "designer/ChannelOption.h"

#include "designer/DesignerImages.h"
#include "rack/TileLayout.h"

#include <QPainter>

#include <algorithm>

namespace designer {

namespace {

const char* const kCheckedLooks[] = {"GB_yellow", "GB_green", "GB_red", "GB_blue",
                                     "GB_yellow", "GB_yellow", "GB_yellow", "GB_yellow"};
constexpr double kCaptionShare = 0.6; // of the button's height
constexpr int kSmallestCaption = 4;   // pixels

} // namespace

ChannelOption::ChannelOption(int channel, QWidget* parent)
    : QToolButton(parent), normal_(DesignerImage("GB")), hot_(DesignerImage("GBh")),
      checked_(DesignerImage(kCheckedLooks[rack::OptionStyleOf(channel)])), disabled_(DesignerImage("GBd"))
{
    setCheckable(true);
    // Auto raise makes QToolButton repaint as the pointer enters and leaves, which the hot look
    // needs.
    setAutoRaise(true);
    setText(QString::number(channel + 1));
    setToolTip(text());
}

const QImage& ChannelOption::currentLook() const
{
    // Disabled wins over checked, and checked over hovered.
    if (!isEnabled())
        return disabled_;
    if (isChecked())
        return checked_;
    return underMouse() ? hot_ : normal_;
}

void ChannelOption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage& look = currentLook();
    p.drawImage(rect(), look);
    QFont font = p.font();
    // A height of 20 gives 12 pixels; a height of 5 would give 3 and is raised to 4.
    font.setPixelSize(std::max(kSmallestCaption, static_cast<int>(height() * kCaptionShare)));
    p.setFont(font);
    // Dark faces (a checked red or blue channel) take a white number.
    const QRgb face = look.pixel(look.width() / 2, look.height() / 2);
    // Pure red has a gray of 87 and takes white, pure yellow has 215 and takes black.
    p.setPen(qGray(face) < 128 ? Qt::white : Qt::black);
    p.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace designer
