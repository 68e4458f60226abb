/*
 * Both drag handlers ask takes(), so a drag shown as accepted while it hovers is also accepted
 * when dropped; only dropped text changes the slot, and update() then has it painted anew.
 */
#include "designer/SlotCtrl.h"

#include "designer/DropClip.h"

#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

namespace designer {

SlotCtrl::SlotCtrl(QWidget* parent) : DCtrl(-1, parent) { setAcceptDrops(true); }

bool SlotCtrl::takes(const QMimeData* data) const
{
    return data && (data->hasFormat(kSlotTextFormat) || (empty_ && data->hasFormat(kAmpInternalFormat)));
}

void SlotCtrl::paintEvent(QPaintEvent*)
{
    if (!isEnabled())
        return;
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    p.drawText(QPoint(2, 2 + fontMetrics().ascent()), QString::fromStdString(text_));
}

void SlotCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    if (takes(event->mimeData()))
        event->acceptProposedAction();
}

void SlotCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    if (takes(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void SlotCtrl::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data && data->hasFormat(kSlotTextFormat)) {
        event->acceptProposedAction();
        // Texts are joined without a separator: "A" and then "B" give "AB". Even a text of no
        // bytes ends the empty state, after which an amplifier tile's drag is refused.
        text_ += data->data(kSlotTextFormat).toStdString();
        empty_ = false;
    } else if (takes(data)) {
        event->acceptProposedAction();
    }
    update();
}

} // namespace designer
