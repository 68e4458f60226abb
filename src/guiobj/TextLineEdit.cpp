/*
 * Keeps the field's colours in step with its focus, enabled and read-only state by applying the
 * look after QLineEdit has handled each change, and draws the edge over the finished field.
 */
#include "guiobj/TextLineEdit.h"

#include "guiobj/EditField.h"

#include <QKeyEvent>

namespace guiobj {

void TextLineEdit::ShowText(const QString& text)
{
    // Stored before setText, which emits textChanged at once: a handler asking IsEditedByUser then
    // compares with the new text.
    shownText = text;
    setText(text);
}

void TextLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (PassFocusOnEnter(*this, *event))
        return;
    QLineEdit::keyPressEvent(event);
}

void TextLineEdit::SetLook(const EditLook& newLook)
{
    look = newLook;
    setAttribute(Qt::WA_Hover);
    look.ApplyColors(*this, false);
    update();
}

void TextLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    look.ApplyColors(*this, false);
}

void TextLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    look.ApplyColors(*this, false);
    if (WhenLostFocus)
        WhenLostFocus();
}

void TextLineEdit::changeEvent(QEvent* event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ReadOnlyChange)
        look.ApplyColors(*this, false);
}

void TextLineEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    look.PaintEdge(*this);
}

} // namespace guiobj
