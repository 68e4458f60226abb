#pragma once

// What the main window's dialogs share when they are built: name, title and size (the size is
// also the least one), and their bold headings.
// GUI thread.

#include <QString>

class QDialog;
class QLabel;
class QWidget;

namespace app {

void SetUpDialog(QDialog& dialog, const char* name, const char* title, int width, int height);
QLabel* BoldLabel(const QString& text, QWidget* parent);

} // namespace app
