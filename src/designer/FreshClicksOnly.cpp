#include "designer/FreshClicksOnly.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

namespace designer {

FreshClicksOnly::FreshClicksOnly() : held_(QGuiApplication::mouseButtons())
{
    if (held_ != Qt::NoButton)
        qApp->installEventFilter(this);
}

FreshClicksOnly::~FreshClicksOnly() { qApp->removeEventFilter(this); }

// A release reaches the window first and then the menu, which would choose with it.
bool FreshClicksOnly::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease || !qobject_cast<QMenu*>(watched))
        return false;
    const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
    if (!held_.testFlag(button))
        return false;
    held_.setFlag(button, false);
    return true;
}

} // namespace designer
