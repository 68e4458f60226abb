#pragma once

// Small builders shared by the main window's settings and device dialogs: named controls with
// captions in the language chosen (also when it changes while they show), the bold heading, framed value texts, sections, and the dialog's size as
// its minimum and initial size. GUI thread only.

#include <QString>

#include <string_view>

class QCheckBox;
class QDialog;
class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;
class QWidget;

namespace app {

// A bold heading of height 12.
QLabel* DialogHeading(QWidget* parent, std::string_view key);
// A bold section label.
QLabel* SectionLabel(QWidget* parent, std::string_view key);
QLabel* CaptionLabel(QWidget* parent, std::string_view key);
// A read-only text in a sunken frame, named name.
QLabel* FramedText(QWidget* parent, const char* name);
QPushButton* NamedButton(QWidget* parent, const char* name, std::string_view caption);
QCheckBox* NamedCheckBox(QWidget* parent, const char* name, std::string_view caption);
// A decorative frame with a grid inside.
QGridLayout* FramedGrid(QWidget* parent, QGridLayout& into, int row, int column, int rowSpan = 1, int columnSpan = 1);
// The layout size becomes the dialog's minimum and initial size, or the size its laid-out
// content needs when that is larger, and follows the standard font (widgets::SetLayoutSize).
// Called once the content is in place.
void SetDialogSize(QDialog& dialog, int width, int height);

} // namespace app
