#pragma once

// The program's command line.
//   --loopback-only        discovery broadcasts stay on the loopback interface
//   --mode-dialog          show the user-mode dialog at start (as holding Ctrl does)
//   --language de|ru|zh|en the language of the user interface
//   --program-folder DIR   the program folder (default: "data" next to the program file)
//   --auto-close MS        test harness: close the main window MS ms after loading finished,
//                          and print messages instead of showing message boxes
//   --answer TEXT          test harness, with --auto-close: the button a question of the run
//                          takes (by its English text); given again, for the questions after it

#include <QStringList>

#include <string>
#include <vector>

namespace app {

struct AppOptions {
    bool loopbackOnly = false;
    bool modeDialog = false;
    std::string language;
    std::string programFolder;
    int autoCloseMs = -1;
    std::vector<std::string> answers;

    bool IsAutomatic() const { return autoCloseMs >= 0; }
};

// False with a reason for an unknown switch, a missing value or a language the program does not
// have.
bool ParseAppOptions(const QStringList& arguments, AppOptions& options, std::string& error);

} // namespace app
