#pragma once

// Lets a selected element be dragged by any spot of it, its embedded controls included. While
// the owner takes drags, a left press on one of its controls is held back from the control:
// moved past the platform's drag distance it becomes a drag of the element from the point
// pressed, and the control sees nothing of it (a button keeps its state, a slider its value);
// released before that, the control gets its press back and then the release, as a plain click.
// A press where a frame is drawn over the control (its border or a handle) is the frame's at once,
// and so is another button pressed during a drag: the owner gets them, the control nothing.
// GUI thread only.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QMouseEvent;

namespace designer {

class EmbeddedDrag : public QObject {
public:
    // What the owning element does; the points are global.
    struct Owner {
        std::function<bool()> takesDrags;
        // Whether a frame is drawn over the point (its presses are the owner's).
        std::function<bool(QPoint at)> framed;
        // A press that is the owner's: where a frame is drawn, or another button during a drag.
        std::function<void(QPoint at, Qt::MouseButton, Qt::KeyboardModifiers)> press;
        std::function<void(QPoint from)> startDrag;
        std::function<void(QPoint to, Qt::MouseButtons, Qt::KeyboardModifiers)> drag;
        std::function<void(QPoint at)> endDrag;
    };

    explicit EmbeddedDrag(Owner owner);
    ~EmbeddedDrag() override;

    // Watches the control and every widget inside it, those added later too.
    void Watch(QWidget& control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onPress(QWidget& control, const QMouseEvent& event);
    bool onMove(const QMouseEvent& event);
    bool onRelease(QWidget& control, const QMouseEvent& event);
    bool giveBackPress();
    void forget();

    Owner owner_;
    QPointer<QWidget> pressed_;
    std::unique_ptr<QMouseEvent> heldPress_;
    bool dragging_ = false;
    bool givingBack_ = false;
    // A left press the owner took where a frame is drawn: its moves and release are the owner's.
    bool forwarding_ = false;
};

} // namespace designer
