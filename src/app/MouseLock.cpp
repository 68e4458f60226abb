/*
 * Swallows one window's mouse input with an event filter on the application object, which Set
 * installs and removes.
 */
#include "app/MouseLock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace app {

namespace {

bool IsMouseInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

MouseLock::~MouseLock() { Set(false); }

void MouseLock::Set(bool on)
{
    if (on == set_)
        return;
    set_ = on;
    if (on)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

bool MouseLock::eventFilter(QObject* target, QEvent* event)
{
    if (!IsMouseInput(event->type()) || !target->isWidgetType())
        return false;
    // window() stops at the nearest ancestor that is a window itself, so a child dialog yields
    // itself, differs from window_ and keeps its mouse.
    return static_cast<QWidget*>(target)->window() == &window_;
}

} // namespace app
