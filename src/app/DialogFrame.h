#pragma once

// What the main window's dialogs share when they are built: name, title (in the language chosen,
// also when it changes) and size (the size is also the least one), and their bold headings.
// GUI thread.

#include <QString>

#include <string_view>

class QDialog;
class QLabel;
class QWidget;

namespace app {

void SetUpDialog(QDialog& dialog, const char* name, const char* title, int width, int height);
// Showing the words of key in the language chosen, also when it changes.
QLabel* BoldLabel(std::string_view key, QWidget* parent);

} // namespace app
