#pragma once

// A text entered in a field as the user types it: fields write only what the user changed, and
// a program's setText is no such change. A field the user leaves.

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace guitest {

inline void UserTypes(QLineEdit& field, const QString& text)
{
    field.setText(text);
    field.setModified(true);
}

inline void LoseFocus(QWidget& widget)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&widget, &out);
}

} // namespace guitest
