#include "guiobj/TextLineEdit.h"

#include <QKeyEvent>

namespace guiobj {

void TextLineEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && parentWidget()) {
        parentWidget()->setFocus();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (WhenLostFocus)
        WhenLostFocus();
}

} // namespace guiobj
