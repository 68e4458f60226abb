#include "guiobj/TextLineEdit.h"

#include "guiobj/EditField.h"

#include <QKeyEvent>

namespace guiobj {

void TextLineEdit::ShowText(const QString& text)
{
    shownText = text;
    setText(text);
}

void TextLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (PassFocusOnEnter(*this, *event))
        return;
    QLineEdit::keyPressEvent(event);
}

void TextLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (WhenLostFocus)
        WhenLostFocus();
}

} // namespace guiobj
