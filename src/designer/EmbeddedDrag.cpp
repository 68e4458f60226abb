/*
 * An event filter that decides, press by press, whether the mouse belongs to an embedded control
 * or to the owner. It is idle, holding a left press (heldPress_, with dragging_ set once it has
 * moved far enough), or forwarding a press made on a frame. onPress enters these states, onMove
 * turns a held press into a drag, and onRelease ends them. An event for which the filter returns
 * true never reaches the control.
 */
#include "designer/EmbeddedDrag.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>

namespace designer {

EmbeddedDrag::EmbeddedDrag(Owner owner) : owner_(std::move(owner)) {}

EmbeddedDrag::~EmbeddedDrag() = default;

void EmbeddedDrag::Watch(QWidget& control)
{
    control.installEventFilter(this);
    for (QWidget* inner : control.findChildren<QWidget*>())
        inner->installEventFilter(this);
}

bool EmbeddedDrag::eventFilter(QObject* watched, QEvent* event)
{
    // The press handed back reaches the control and, when it does not take it, its parents.
    if (givingBack_)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    switch (event->type()) {
    case QEvent::ChildAdded:
        // The new child is watched with its descendants; what is added to it later arrives here as
        // its own ChildAdded.
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            Watch(*child);
        return false;
    case QEvent::MouseButtonPress:
    // Qt sends the second press of a double click as this type, so it has to be held back like the
    // first.
    case QEvent::MouseButtonDblClick:
        return onPress(*widget, *static_cast<QMouseEvent*>(event));
    case QEvent::MouseMove:
        return onMove(*static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonRelease:
        return static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
               onRelease(*widget, *static_cast<QMouseEvent*>(event));
    default:
        return false;
    }
}

bool EmbeddedDrag::onPress(QWidget& control, const QMouseEvent& event)
{
    const QPoint at = event.globalPosition().toPoint();
    // Another button during a drag is the owner's; during a held press it ends the press, which
    // the control never saw.
    if ((forwarding_ || (heldPress_ && dragging_)) && event.button() != Qt::LeftButton) {
        forget();
        forwarding_ = false;
        if (owner_.press)
            owner_.press(at, event.button(), event.modifiers());
        return true;
    }
    // Just a left press starts forwarding; another button on the frame is handed over once, with
    // no drag to follow.
    if (!heldPress_ && owner_.framed && owner_.framed(at)) {
        forwarding_ = event.button() == Qt::LeftButton;
        if (owner_.press)
            owner_.press(at, event.button(), event.modifiers());
        return true;
    }
    // A left press during a drag means its release never arrived, so that drag is ended before the
    // new press is considered.
    if (heldPress_) {
        if (dragging_ && owner_.endDrag)
            owner_.endDrag(event.globalPosition().toPoint());
        forget();
    }
    if (event.button() != Qt::LeftButton || !owner_.takesDrags || !owner_.takesDrags())
        return false;
    pressed_ = &control;
    // Qt's event does not outlive this call, so a copy is kept for giveBackPress.
    heldPress_.reset(event.clone());
    dragging_ = false;
    return true;
}

bool EmbeddedDrag::onMove(const QMouseEvent& event)
{
    if (forwarding_) {
        if (event.buttons().testFlag(Qt::LeftButton)) {
            if (owner_.drag)
                owner_.drag(event.globalPosition().toPoint(), event.buttons(), event.modifiers());
        } else {
            // The button is already up, so the release was missed and the drag ends here.
            forwarding_ = false;
            if (owner_.endDrag)
                owner_.endDrag(event.globalPosition().toPoint());
        }
        return true;
    }
    if (!heldPress_)
        return false;
    if (!event.buttons().testFlag(Qt::LeftButton)) {
        // The release went elsewhere (the window lost the mouse): the press is over.
        if (dragging_ && owner_.endDrag)
            owner_.endDrag(event.globalPosition().toPoint());
        forget();
        return false;
    }
    const QPoint from = heldPress_->globalPosition().toPoint();
    const QPoint to = event.globalPosition().toPoint();
    // The distance is the sum of both axes: with a limit of 10, a move from (100, 100) to (106,
    // 104) gives 6 + 4 and starts the drag. The same move is then passed to drag, so the element
    // catches up at once.
    if (!dragging_ && (to - from).manhattanLength() >= QApplication::startDragDistance()) {
        dragging_ = true;
        if (owner_.startDrag)
            owner_.startDrag(from);
    }
    if (dragging_ && owner_.drag)
        owner_.drag(to, event.buttons(), event.modifiers());
    return true;
}

bool EmbeddedDrag::onRelease(QWidget& control, const QMouseEvent& event)
{
    if (forwarding_) {
        forwarding_ = false;
        if (owner_.endDrag)
            owner_.endDrag(event.globalPosition().toPoint());
        return true;
    }
    if (!heldPress_)
        return false;
    if (dragging_) {
        // The state is cleared first, so that events raised inside endDrag find no drag under way.
        forget();
        if (owner_.endDrag)
            owner_.endDrag(event.globalPosition().toPoint());
        return true;
    }
    // When giveBackPress returns false this object is gone, so no member may be touched. A release
    // on another control drops the press undelivered.
    if (pressed_ == &control && !giveBackPress())
        return false;
    forget();
    return false;
}

// The control gets the press it was denied just before its release, so the pair is a click.
// False when the press took the owner, and this, along.
bool EmbeddedDrag::giveBackPress()
{
    // The press moves to a local, which survives if the control's handler destroys this object.
    const std::unique_ptr<QMouseEvent> press = std::move(heldPress_);
    const QPointer<EmbeddedDrag> alive(this);
    givingBack_ = true;
    QApplication::sendEvent(pressed_, press.get());
    if (!alive)
        return false;
    givingBack_ = false;
    return true;
}

void EmbeddedDrag::forget()
{
    pressed_ = nullptr;
    heldPress_.reset();
    dragging_ = false;
}

} // namespace designer
