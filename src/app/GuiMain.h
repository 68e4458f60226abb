#pragma once

// The program's main body: identity, login, main window, event loop and the closing sequence.
// Returns the exit code: 0 on every normal path, 1 when the identity is unknown, the login
// refuses or a file the user owns could not be written. GUI thread.

#include "base/IniSettings.h"

#include <string>

class QApplication;

namespace app {

struct AppOptions;

int GuiMain(QApplication& application, const AppOptions& options);

// The program folder's "settings.ini"; no entries when the file is missing, unreadable or larger
// than a settings file can be.
base::IniSettings ReadProgramSettings(const std::string& programDir);

} // namespace app
