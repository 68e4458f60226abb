/*
 * Presses that do not run the action are ignored, so Qt offers them to the parent widget.
 */
#include "guiobj/MyInfoLabel.h"

#include <QMouseEvent>

namespace guiobj {

MyInfoLabel::MyInfoLabel(QWidget* parent)
    : QLabel(parent)
{
    // Starts transparent: until this attribute is cleared, no click reaches mousePressEvent.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void MyInfoLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && (event->modifiers() & Qt::ShiftModifier) && action) {
        event->accept();
        action();
        return;
    }
    event->ignore();
}

} // namespace guiobj
