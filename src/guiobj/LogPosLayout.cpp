/*
 * Keeps child widgets at their logical positions by storing both axis words in a dynamic property
 * of the child and recomputing its geometry from them. SetLogPos stores and places at once; later
 * resizes are followed once Attach has put a filter on the parent.
 */
#include "guiobj/LogPosLayout.h"

#include "guiobj/LogPos.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace guiobj {

namespace {
constexpr const char* kPositionProperty = "svLogPos";
constexpr const char* kAttachedProperty = "svLogPosLayout";

bool ReadLogPos(const QWidget& child, uint32_t& hpos, uint32_t& vpos)
{
    const QVariant value = child.property(kPositionProperty);
    if (!value.isValid())
        return false;
    const quint64 packed = value.toULongLong();
    hpos = static_cast<uint32_t>(packed >> 32);
    vpos = static_cast<uint32_t>(packed);
    return true;
}
} // namespace

void LogPosLayout::SetLogPos(QWidget& child, uint32_t hpos, uint32_t vpos)
{
    // The widening to 64 bits must come before the shift, as a 32-bit word cannot be shifted by
    // 32.
    child.setProperty(kPositionProperty, QVariant::fromValue((quint64(hpos) << 32) | vpos));
    Place(child);
}

bool LogPosLayout::GetLogPos(const QWidget& child, uint32_t& hpos, uint32_t& vpos)
{
    return ReadLogPos(child, hpos, vpos);
}

void LogPosLayout::Attach(QWidget& parent)
{
    if (parent.property(kAttachedProperty).isValid())
        return;
    parent.setProperty(kAttachedProperty, true);
    // The parent owns the filter through the QObject tree and deletes it with itself.
    parent.installEventFilter(new LogPosLayout(&parent));
}

void LogPosLayout::Place(QWidget& child)
{
    const QWidget* parent = child.parentWidget();
    uint32_t hpos = 0;
    uint32_t vpos = 0;
    if (!parent || !ReadLogPos(child, hpos, vpos))
        return;
    const AxisSpan x = PlaceOnAxis(hpos, parent->width());
    const AxisSpan y = PlaceOnAxis(vpos, parent->height());
    // Fill offsets of 60 and 60 in a width of 100 give -20, which becomes 0.
    child.setGeometry(x.start, y.start, std::max(0, x.length), std::max(0, y.length));
}

bool LogPosLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == parent()) {
        for (QObject* object : watched->children())
            if (auto* child = qobject_cast<QWidget*>(object))
                Place(*child);
    }
    // False lets the parent handle its own resize as well.
    return false;
}

} // namespace guiobj
