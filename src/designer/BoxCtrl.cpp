/*
 * Gives a device tile its two looks, a flat drawing in the widget's own pixels and a textured box
 * in the 3D scene, and leaves copying the tile's state to CopyTileTo.
 */
#include "designer/BoxCtrl.h"

#include "designer/BeschriftungCtrl.h"
#include "designer/GlBoxes.h"

#include <QPainter>

namespace designer {

BoxCtrl::BoxCtrl(model::CDispatchBase* hub, const QImage& picture) : DeviceTile(hub, picture), hub_(hub) {}

std::unique_ptr<DCtrl> BoxCtrl::Clone() const
{
    auto copy = std::make_unique<BoxCtrl>(hub_, Picture());
    CopyTileTo(*copy);
    return copy;
}

void BoxCtrl::Draw3D(Scene3D& scene)
{
    DrawTexturedBox(rack::ElementBox(Rect(), Depth()), scene.TextureFor(Picture()));
}

void BoxCtrl::PaintPlain(QPainter& painter)
{
    // The ellipses are fractions of the tile and scale with it: 200 wide, the lower one spans 60
    // to 160.
    const qreal w = width();
    const qreal h = height();
    painter.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(0.25 * w, 0.2 * h, 0.25 * w, 0.2 * h));
    painter.drawEllipse(QRectF(0.3 * w, 0.5 * h, 0.5 * w, 0.4 * h));
    DrawFrame(painter, rect().adjusted(1, 1, -2, -2), QColor(0x80, 0x80, 0x80), 3);
}

} // namespace designer
