#pragma once

// The program's main body: identity, login, main window, event loop and the closing sequence.
// Returns the exit code: 0 on every normal path, 1 when the identity is unknown, the login
// refuses or a file the user owns could not be written. GUI thread.

#include "base/IniSettings.h"
#include "base/UserText.h"

#include <optional>
#include <string>

class QApplication;

namespace app {

struct AppOptions;

int GuiMain(QApplication& application, const AppOptions& options);

// The program folder's "settings.ini"; no entries when the file is missing. None, with the
// message that names it, when it is there but cannot be read or is larger than a settings file
// can be: the keys and access codes it may hold must not fall back to the built-in ones.
std::optional<base::IniSettings> ReadProgramSettings(const std::string& programDir, base::UserText& message);

} // namespace app
