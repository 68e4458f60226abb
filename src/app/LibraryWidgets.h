#pragma once

// Small widget makers the library windows share: a button with a translated text and an object
// name, a bold translated heading, and the grey frame around their parts. GUI thread only.

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace app {

QPushButton* LibraryButton(QWidget* parent, const char* id, const char* text);
// pixelSize 0 keeps the font's size.
QLabel* LibraryHeading(QWidget* parent, const char* text, int pixelSize);
// A frame with 3-pixel grey lines around a part of a window.
QFrame* LibraryBand(QWidget* parent);

} // namespace app
