#pragma once

// Telling the user which of the settings files could not be written and why, each on a line of
// its own ("<file>: the folder cannot be written"), in one box. When the program closes the box
// asks while the main window still stands: "Back to the Program" keeps it running, so that the
// user may mend the folder, free the disk or shorten the names and quit again; "Quit Without
// Storing" lets it end. GUI thread.

#include "model/BoundedFile.h"

#include <QString>

#include <vector>

class QWidget;

namespace app {

class Prompter;

// The box's text: the files and their reasons in the user's language.
QString SettingsNotStoredText(const std::vector<model::NotWritten>& failed);

// Tells the failures (a box with "OK").
void TellSettingsNotStored(const Prompter& prompter, QWidget* parent, const std::vector<model::NotWritten>& failed);

// Asks on closing: true to quit without the settings, false to go back to the program. An
// automatic run goes back only when it was given the answer "Back to the Program".
bool QuitWithoutStoringSettings(const Prompter& prompter, QWidget* parent,
                                const std::vector<model::NotWritten>& failed);

} // namespace app
