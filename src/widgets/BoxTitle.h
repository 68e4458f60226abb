#pragma once

// The title of the program's message boxes: the program's own, as its main window shows it (the
// outermost window over the box's parent), else the application's name. GUI thread only.

#include <QString>

class QWidget;

namespace widgets {

QString BoxTitle(const QWidget* parent);

} // namespace widgets
