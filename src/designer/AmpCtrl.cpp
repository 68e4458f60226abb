/*
 * Adds to the general device tile what amplifiers and controllers need: their type text, a plain
 * look, a 3D box and a drag that carries the device key out of the canvas. NewCarryDrag builds
 * that drag; mouseMoveEvent starts it for tiles in a slot, while IsCarriedOffWith tells which keys
 * ask for it elsewhere.
 */
#include "designer/AmpCtrl.h"

#include "base/Log.h"
#include "designer/BeschriftungCtrl.h"
#include "designer/DropClip.h"
#include "designer/GlBoxes.h"
#include "rack/ElementData.h"

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace designer {

AmpCtrl::AmpCtrl(model::CDispatchBase* hub, const QImage& picture, int kind)
    : DeviceTile(hub, picture), hub_(hub), kind_(kind)
{
}

std::string AmpCtrl::GetTypeText() const
{
    // Any kind other than Amplifier counts as a controller.
    return std::string(kind_ == Amplifier ? rack::kAmpType : rack::kControllerType);
}

std::unique_ptr<DCtrl> AmpCtrl::Clone() const
{
    auto copy = std::make_unique<AmpCtrl>(hub_, Picture(), kind_);
    CopyTileTo(*copy);
    return copy;
}

// Accepts one child, "ShowName", and answers -1 for others. An empty element means true; the
// comparison is exact, so "True" turns the name off.
int AmpCtrl::LoadClassXML(pugi::xml_node child)
{
    if (std::string_view(child.name()) != "ShowName")
        return -1;
    const std::string_view text = child.text().get();
    SetShowName(text.empty() || text == "TRUE" || text == "true");
    return 0;
}

void AmpCtrl::SetGUIParameter(const std::vector<int>& words)
{
    // An empty list is refused here and does not reach the base class.
    if (words.empty()) {
        SV_LOG(base::LogWarning, "AmpCtrl::SetGUIParameter: ERROR param is empty");
        return;
    }
    DeviceTile::SetGUIParameter(words);
}

void AmpCtrl::Draw3D(Scene3D&) { DrawElementBox(rack::ElementBox(Rect(), Depth())); }

void AmpCtrl::PaintPlain(QPainter& painter)
{
    painter.fillRect(rect(), QColor(0x80, 0x80, 0x80));
    DrawFrame(painter, rect().adjusted(1, 1, -2, -2), Qt::black, 3);
}

// On the sheet the pointer decides at the press what a drag is; inside a slot every drag carries
// the tile off.
void AmpCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons().testFlag(Qt::LeftButton) && GetParentTypeText() == rack::kSlotType) {
        // exec returns when the drag is over; just a drop taken as a move needs a repaint.
        if (NewCarryDrag()->exec(Qt::CopyAction | Qt::MoveAction) == Qt::MoveAction)
            update();
        return;
    }
    DeviceTile::mouseMoveEvent(event);
}

bool AmpCtrl::IsCarriedOffWith(Qt::KeyboardModifiers keys) const
{
    return keys & (Qt::ControlModifier | Qt::AltModifier);
}

QDrag* AmpCtrl::NewCarryDrag()
{
    auto* data = new QMimeData;
    // The payload is the device key as decimal text, so key 12 travels as "12".
    data->setData(kAmpInternalFormat, QByteArray::number(GetDevice()));
    QImage picture(128, 64, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    QFont font(QStringLiteral("Monospace"));
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(0, 0, 128, 20), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("MyAppData"));
    // The painter must let go of the image before it is turned into the drag's pixmap.
    p.end();
    // On the heap, owned by the tile: the window system may end a drag with deleteLater().
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(QPixmap::fromImage(picture));
    return drag;
}

} // namespace designer
