#pragma once

// Small widget makers the library windows share: a button with a translated text and an object
// name, and a bold translated heading. GUI thread only.

class QLabel;
class QPushButton;
class QWidget;

namespace app {

QPushButton* LibraryButton(QWidget* parent, const char* id, const char* text);
// pixelSize 0 keeps the font's size.
QLabel* LibraryHeading(QWidget* parent, const char* text, int pixelSize);

} // namespace app
