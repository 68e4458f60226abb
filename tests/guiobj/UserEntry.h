#pragma once

// A text entered in a field as the user types it: fields write only what the user changed, and
// a program's setText is no such change.

#include <QLineEdit>
#include <QString>

namespace guitest {

inline void UserTypes(QLineEdit& field, const QString& text)
{
    field.setText(text);
    field.setModified(true);
}

} // namespace guitest
